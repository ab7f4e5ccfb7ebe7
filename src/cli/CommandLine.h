#pragma once
// The command line of kbz-cli read by the option table (Commands.h): the
// parser's options, each command's own help, the refusal of an option a
// command does not take or lacks, and the given options put into the
// Invocation. No option is named anywhere else.

#include "cli/Commands.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <optional>

namespace kbz::cli {

// One parser option per row, in the table's order (the whole help's).
QList<QCommandLineOption> ParserOptions();

// One command's help: its usage line, what it does, and the options it
// takes with their help lines.
QString CommandHelp(const Command &command);

// "usage: kbz-cli NAME SYNOPSIS", the tail of every usage message.
QString UsageLine(const Command &command);

// The message for the first option, in the table's order, that was given
// and the command does not take, or that it needs and was not given.
std::optional<QString> RefusedOption(const QCommandLineParser &parser, const Command &command);

// Every given option put where its row says. The message for a value the
// option cannot hold (a --now that is no date and time).
std::optional<QString> TakeOptions(const QCommandLineParser &parser, Invocation &call);

// Whether argv asks for a PDF file, before the parser has run: a printout
// needs the fonts of a GUI application.
bool AsksForPdf(int argc, char *argv[]);

} // namespace kbz::cli
