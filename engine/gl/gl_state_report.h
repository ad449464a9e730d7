#pragma once
// The fixed-function GL state as GL itself reports it (not as the state owner believes it), in
// one line of "name=value" fields: what a draw finds when it begins. Benchmarks and tests
// compare it between two ways of reaching the same draw. Needs a current GL context.
#include <string>

std::string DescribeGlState();
