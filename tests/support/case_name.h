// Names a parameterised test case after the `name` field of its parameter.
#pragma once

#include <string>

struct CaseName {
    template <class Info> std::string operator()(const Info& info) const { return std::string(info.param.name); }
};
