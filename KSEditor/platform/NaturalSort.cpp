#include "platform/NaturalSort.h"

#include <cstdint>

namespace KS {

std::pair<int, int> NaturalSort::GetZerosAndLen(const char* text)
{
    int zeros = 0;
    while (text[zeros] == '0') {
        ++zeros;
    }
    int length = zeros;
    while (IsDigit(text[length])) {
        ++length;
    }
    return {zeros, length};
}

int NaturalSort::CompareNums(const char* lhs, int lhsLength, const char* rhs, int rhsLength)
{
    if (lhsLength != rhsLength) {
        return ThreeWayCompare(lhsLength, rhsLength);
    }
    for (int index = 0; index < lhsLength; ++index) {
        if (lhs[index] != rhs[index]) {
            return ThreeWayCompare(lhs[index], rhs[index]);
        }
    }
    return 0;
}

char NaturalSort::MakeUppercase(char c)
{
    // What toupper does with no locale set, without its call per character.
    return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}

bool NaturalSort::CompareLessThan(const char* lhs, const char* rhs)
{
    // Bytes compare signed: UTF-8 sequences order before ASCII and before the end.
    while (*lhs != '\0' && *rhs != '\0') {
        if (!IsDigit(*lhs) || !IsDigit(*rhs)) {
            // Most names share long stems: equal bytes need no case folding.
            if (*lhs == *rhs) {
                ++lhs;
                ++rhs;
                continue;
            }
            const int8_t left = int8_t(MakeUppercase(*lhs));
            const int8_t right = int8_t(MakeUppercase(*rhs));
            if (left != right) {
                return left < right;
            }
            ++lhs;
            ++rhs;
            continue;
        }
        const auto [lhsZeros, lhsRun] = GetZerosAndLen(lhs);
        const auto [rhsZeros, rhsRun] = GetZerosAndLen(rhs);
        const int order = CompareNums(lhs + lhsZeros, lhsRun - lhsZeros, rhs + rhsZeros, rhsRun - rhsZeros);
        if (order != 0) {
            return order < 0;
        }
        if (lhsZeros != rhsZeros) {
            return lhsZeros < rhsZeros;
        }
        lhs += lhsRun;
        rhs += rhsRun;
    }
    return int8_t(*lhs) < int8_t(*rhs);
}

} // namespace KS
