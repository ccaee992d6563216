/*
 * Turns the command line into a StartRequest and builds the name and usage text for messages.
 * read_arguments only records what was asked; main does the printing and ends the program. The
 * dialect choice and usage_name both go through base_name, so a message shows the same name that
 * was compared.
 */
#include "uci/arguments.h"

#include <cstring>

namespace {

const char* base_name(const char* path) {
    // The result points into `path`: "/usr/bin/valdrik" gives "valdrik", and a path ending in a
    // slash gives an empty name.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

StartRequest read_arguments(int argc, const char* const* argv) {
    StartRequest r;
    // Runs before the flags are read, so that "--plain" can still override the name.
    if (argc > 0 && argv[0] && std::strcmp(base_name(argv[0]), GUI_PROGRAM_NAME) == 0) r.dialect = Dialect::gui;
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--gui")) r.dialect = Dialect::gui;
        else if (!std::strcmp(a, "--plain")) r.dialect = Dialect::plain;
        else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) help = true;
        else if (!std::strcmp(a, "--version")) version = true;
        else {
            // Returns at once, so an earlier "--help" does not count: "--help foo" is refused over
            // "foo".
            r.action = StartRequest::Action::refuse;
            r.refused = a;
            return r;
        }
    }
    if (help) r.action = StartRequest::Action::help;
    else if (version) r.action = StartRequest::Action::version;
    return r;
}

std::string usage_name(const char* program) { return base_name(program && *program ? program : "engine"); }

std::string usage_text(const char* program) {
    return "usage: " + usage_name(program) + " [--gui | --plain] [--version] [--help]\n"
           "A UCI chess engine: a chess GUI or match manager starts it and talks to it\n"
           "in the Universal Chess Interface over standard input and output.\n"
           "  --gui      lines as strict GUIs read them: no trailing blanks or empty lines,\n"
           "             time and speed on every line with a depth, node counts since \"go\"\n"
           "             (the default when the program is started as \"" + GUI_PROGRAM_NAME + "\")\n"
           "  --plain    the engine's own lines, byte for byte as they always were\n"
           "             (the default under any other name)\n"
           "  --version  print the version and end\n"
           "  --help     print this text and end\n";
}
