/*
 * Wraps libcurl's process-wide setup and cleanup, and logs a failed setup.
 */
#include "online/CurlInitialization.h"

#include <curl/curl.h>

#include "core/Log.h"

namespace KS {

bool CurlInitialization::Startup()
{
    CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
    if (result != CURLE_OK) {
        KS_ERROR("HTTP requests unavailable: %s", curl_easy_strerror(result));
        return false;
    }
    return true;
}

void CurlInitialization::Shutdown()
{
    // Pairs with one successful Startup, after the last transfer has ended.
    curl_global_cleanup();
}

} // namespace KS
