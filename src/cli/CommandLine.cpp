/*
 * Reads the command line through the option table. Each row of Options() supplies a parser option,
 * a help line, a bit tested against a command's accepts and needs masks, and a target member of
 * Invocation. ParserOptions builds the parser's options from the rows, and CommandHelp and
 * UsageLine build a command's texts from the same rows. RefusedOption and TakeOptions read a
 * parser that has already run, through isSet and value. AsksForPdf scans raw argv, so it can
 * answer before any parser exists.
 */
#include "cli/CommandLine.h"

#include "cli/DateOption.h"

#include <QPair>

#include <algorithm>
#include <cstring>

namespace kbz::cli {

namespace {

// Row names are Latin-1 and carry no leading dashes; the help and the messages add "--"
// themselves.
QString NameOf(const OptionRow &row)
{
    return QString::fromLatin1(row.name);
}

// Text broken into lines of at most `width` characters at spaces, each line
// led by `indent`.
QString Wrapped(const QString &text, int width, const QString &indent)
{
    // Words go on a line until the next one would pass the width. With width 10, no indent and "aa
    // bbb cccc", adding "cccc" gives 0+6+1+4 = 11, so "aa bbb" is emitted and "cccc" starts a new
    // line. A word longer than the width still stands whole on its own line, and empty text gives
    // an empty string.
    QString out;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && indent.size() + line.size() + 1 + word.size() > width) {
            out += indent + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        out += indent + line + QLatin1Char('\n');
    return out;
}

// Lets std::visit choose a lambda by the kind of member pointer held in a row's target.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

QList<QCommandLineOption> ParserOptions()
{
    QList<QCommandLineOption> options;
    for (const OptionRow &row : Options())
        options.append(QCommandLineOption(NameOf(row), QString::fromUtf8(row.help),
                                          row.placeholder ? QString::fromLatin1(row.placeholder) : QString()));
    return options;
}

QString CommandHelp(const Command &command)
{
    QString text = QStringLiteral("Usage: kbz-cli %1 %2\n\n")
                       .arg(QString::fromLatin1(command.name), QString::fromLatin1(command.synopsis));
    text += Wrapped(QString::fromLatin1(command.details), 79, QString()) + QLatin1Char('\n');
    text += QStringLiteral("Options:\n");
    QList<QPair<QString, QString>> rows;
    for (const OptionRow &row : Options()) {
        // Only options the command accepts are shown, and those in its needs mask are marked
        // "(needed)".
        if (!(command.accepts & row.bit))
            continue;
        QString names = QStringLiteral("--") + NameOf(row);
        if (row.placeholder)
            names += QLatin1Char(' ') + QString::fromLatin1(row.placeholder);
        if (command.needs & row.bit)
            names += QStringLiteral(" (needed)");
        rows.append({names, QString::fromUtf8(row.help)});
    }
    // Help is not in the option table, so its row is added last.
    rows.append({QStringLiteral("-h, --help"), QStringLiteral("This help.")});
    int width = 0;
    for (const auto &row : rows)
        width = std::max(width, static_cast<int>(row.first.size()));
    // Descriptions start at width+4: two leading spaces plus the names column padded to width+2.
    // With width 20, the indent is 24 spaces.
    const QString indent(width + 4, QLatin1Char(' '));
    for (const auto &row : rows) {
        const QString described = Wrapped(row.second, 79, indent);
        // Wrapped puts the indent before every line. mid() cuts it from the first line so that
        // line continues straight after the padded names; the later lines keep it and line up
        // beneath.
        text += QStringLiteral("  ") + row.first.leftJustified(width + 2) + described.mid(indent.size());
    }
    return text;
}

QString UsageLine(const Command &command)
{
    return QStringLiteral("usage: kbz-cli %1 %2")
        .arg(QString::fromLatin1(command.name), QString::fromLatin1(command.synopsis));
}

std::optional<QString> RefusedOption(const QCommandLineParser &parser, const Command &command)
{
    // Rows are checked in table order, and within a row "not taken" comes before "needed", so the
    // first offending row decides the message.
    for (const OptionRow &row : Options()) {
        const bool given = parser.isSet(NameOf(row));
        if (given && !(command.accepts & row.bit))
            return QStringLiteral("--%1 does not apply to %2; %3")
                .arg(NameOf(row), QString::fromLatin1(command.name), UsageLine(command));
        if (!given && (command.needs & row.bit))
            return QStringLiteral("%1 needs --%2; %3")
                .arg(QString::fromLatin1(command.name), NameOf(row), UsageLine(command));
    }
    return std::nullopt;
}

// Bool targets become true, text targets take the value as given, and dates are read as a day or a
// time. The first bad date returns its message, and the rows before it have already been written
// into call.
std::optional<QString> TakeOptions(const QCommandLineParser &parser, Invocation &call)
{
    for (const OptionRow &row : Options()) {
        const QString name = NameOf(row);
        if (!parser.isSet(name))
            continue;
        std::optional<QString> refused;
        std::visit(Overloaded{
                       [&](bool Invocation::*flag) { call.*flag = true; },
                       [&](std::optional<QString> Invocation::*text) { call.*text = parser.value(name); },
                       [&](Date Invocation::*moment) {
                           // Said as a bad --from or --to is, by the command
                           // that reads it.
                           const auto read = ReadDateOption(row.bit, parser.value(name), DateForm::DayOrTime);
                           if (const auto *message = std::get_if<QString>(&read))
                               refused = *message;
                           else
                               call.*moment = std::get<Date>(read);
                       },
                   },
                   row.target);
        if (refused)
            return refused;
    }
    return std::nullopt;
}

bool AsksForPdf(int argc, char *argv[])
{
    const char *name = OptionOf(OptPdf).name;
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // Only "--NAME" or "--NAME=..." match, with NAME taken from the table. The character after
        // the name must end the argument or be '=', so a longer option that merely starts with
        // NAME is not taken. argv[0] is skipped.
        if (std::strncmp(arg, "--", 2) == 0 && std::strncmp(arg + 2, name, length) == 0 &&
            (arg[2 + length] == '\0' || arg[2 + length] == '='))
            return true;
    }
    return false;
}

} // namespace kbz::cli
