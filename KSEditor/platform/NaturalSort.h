#pragma once

#include <utility>

namespace KS {

// Orders names as a person reads them: frame2 before frame10, letters
// without regard to case, numbers of any length compared exactly.
class NaturalSort {
public:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    // {leading '0' characters, length of the whole digit run}; {0, 0} off a digit.
    static std::pair<int, int> GetZerosAndLen(const char* text);
    static int ThreeWayCompare(int a, int b) { return a > b ? 1 : a < b ? -1 : 0; }
    // Digit strings: the longer is greater, equal lengths digit by digit.
    static int CompareNums(const char* lhs, int lhsLength, const char* rhs, int rhsLength);
    static char MakeUppercase(char c);
    static bool CompareLessThan(const char* lhs, const char* rhs);
};

} // namespace KS
