// The engine's command line: the dialect to speak, or a question answered
// without starting (its version, its usage), or an argument it does not know.
#pragma once

#include <string>

#include "uci/dialect.h"

struct StartRequest {
    enum class Action { run, help, version, refuse } action = Action::run;
    Dialect dialect = Dialect::plain;
    std::string refused;  // the first argument not understood
};

// The program's own name (the last part of argv[0]) chooses the default
// dialect: "valdrik" speaks to GUIs, any other name is plain. "--gui" and
// "--plain" choose it outright (the last one given counts). Any argument
// that is not understood refuses the whole line; otherwise "--help" (or
// "-h") comes before "--version".
StartRequest read_arguments(int argc, const char* const* argv);

// The name under which a GUI dialect is the default.
inline constexpr const char* GUI_PROGRAM_NAME = "valdrik";

// The name the program was started under, for its messages ("engine" when
// there is none).
std::string usage_name(const char* program);
// The usage, `program` being argv[0].
std::string usage_text(const char* program);
