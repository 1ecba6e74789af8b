#pragma once

namespace KS {

// Pointer just after the last '/' or '\\'; the whole path without a separator.
const char* FileNameFromPath(const char* path);

void LogMessage(const char* format, const char* file, int line, ...) __attribute__((format(printf, 1, 4)));
void LogError(const char* format, const char* file, int line, ...) __attribute__((format(printf, 1, 4)));
void Assert(bool condition, const char* format, const char* file, int line, ...)
    __attribute__((format(printf, 2, 5)));
void AssertWarning(bool condition, const char* format, const char* file, int line, ...)
    __attribute__((format(printf, 2, 5)));

} // namespace KS

#define KS_LOG(...) ::KS::LogMessage(KS_LOG_FIRST(__VA_ARGS__), __FILE__, __LINE__ KS_LOG_REST(__VA_ARGS__))
#define KS_ERROR(...) ::KS::LogError(KS_LOG_FIRST(__VA_ARGS__), __FILE__, __LINE__ KS_LOG_REST(__VA_ARGS__))
#define KS_ASSERT(condition, ...) \
    ::KS::Assert((condition), KS_LOG_FIRST(__VA_ARGS__), __FILE__, __LINE__ KS_LOG_REST(__VA_ARGS__))
#define KS_ASSERT_WARNING(condition, ...) \
    ::KS::AssertWarning((condition), KS_LOG_FIRST(__VA_ARGS__), __FILE__, __LINE__ KS_LOG_REST(__VA_ARGS__))

// Splits "format, args..." so the file and line can go between them.
#define KS_LOG_FIRST(...) KS_LOG_FIRST_(__VA_ARGS__, unused)
#define KS_LOG_FIRST_(first, ...) first
#define KS_LOG_REST(...) __VA_OPT__(KS_LOG_REST_(__VA_ARGS__))
#define KS_LOG_REST_(first, ...) __VA_OPT__(, __VA_ARGS__)
