// kbz-cli new, kbz-cli demo: new database files.

#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "model/Cp1252.h"
#include "model/DemoVessel.h"

#include <QList>

#include <optional>

namespace kbz::cli {

namespace {

constexpr int kNameWidth = 50;
constexpr int kPasswordWidth = 10;

QString CodePoint(char32_t cp)
{
    return QStringLiteral("U+%1").arg(static_cast<uint>(cp), 4, 16, QLatin1Char('0')).toUpper();
}

// The file's bytes for a typed text, or a complaint. The file holds one
// Windows-1252 byte per character, so a character it has no byte for is
// refused rather than stored as '?', and the length is counted in those
// characters. Control characters are refused too: they would end up in
// lists, printouts and terminals.
std::optional<std::string> ToFileText(const QString &text, const QString &what, int width)
{
    const QList<uint> codePoints = text.toUcs4();
    for (const uint u : codePoints) {
        const char32_t cp = u;
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            Complain(what + QStringLiteral(" contains a control character (") + CodePoint(cp) + QLatin1Char(')'));
            return std::nullopt;
        }
        const QString one = QString::fromUcs4(&cp, 1);
        if (!IsRepresentableInCp1252(one.toUtf8().toStdString())) {
            Complain(what + QStringLiteral(" contains \"") + one + QStringLiteral("\" (") + CodePoint(cp) +
                     QStringLiteral("), which a KBZ database cannot hold: its text is Windows-1252"));
            return std::nullopt;
        }
    }
    std::string bytes = Utf8ToCp1252(text.toUtf8().toStdString());
    if (static_cast<int>(bytes.size()) > width) {
        Complain(what + QStringLiteral(" is %1 characters long; at most %2 fit").arg(bytes.size()).arg(width));
        return std::nullopt;
    }
    return bytes;
}

// Spaces only, as every stored text is trimmed.
QString TrimSpaces(const QString &s)
{
    qsizetype first = 0, last = s.size();
    while (first < last && s[first] == QLatin1Char(' '))
        ++first;
    while (last > first && s[last - 1] == QLatin1Char(' '))
        --last;
    return s.mid(first, last - first);
}

} // namespace

int RunNew(const Invocation &call)
{
    // The name is trimmed as the project-name dialog trims it; what is left
    // must be 1 to 50 characters. Longer names are refused, not cut.
    const QString name = TrimSpaces(call.name);
    if (name.isEmpty()) {
        Complain(QStringLiteral("the project name is empty"));
        return ExitUsage;
    }
    const auto nameBytes = ToFileText(name, QStringLiteral("the project name"), kNameWidth);
    if (!nameBytes)
        return ExitUsage;

    // The password dialog's rules: 1 to 10 characters, no spaces, case
    // sensitive, taken as typed. Without --password the field is ten spaces,
    // which an empty log-in entry matches.
    std::string passwordBytes;
    if (call.hasPassword) {
        if (call.password.isEmpty()) {
            Complain(QStringLiteral("the password is empty; leave --password out for a database without one"));
            return ExitUsage;
        }
        if (call.password.contains(QLatin1Char(' '))) {
            Complain(QStringLiteral("Password cannot have spaces"));
            return ExitUsage;
        }
        const auto bytes = ToFileText(call.password, QStringLiteral("the password"), kPasswordWidth);
        if (!bytes)
            return ExitUsage;
        passwordBytes = *bytes;
    }

    VesselDatabase db = MakeEmptyVessel(*nameBytes, passwordBytes);
    return WriteNewDatabase(call.file, db);
}

int RunDemo(const Invocation &call)
{
    VesselDatabase db = MakeDemoVessel(WholeDay(call.now));
    return WriteNewDatabase(call.file, db);
}

} // namespace kbz::cli
