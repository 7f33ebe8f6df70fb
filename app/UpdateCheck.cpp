#include "UpdateCheck.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

/** What the request's thread shares with the check, and outlives it. */
struct UpdateCheck::Request
{
    std::string address;
    long timeoutMilliseconds;

    std::mutex lock;
    bool abandoned = false;    // the check is gone: nothing is reported, and the transfer stops
};

UpdateCheck::UpdateCheck (const juce::URL& file, std::function<void (bool)> callback, int timeout)
    : onResult (std::move (callback)),
      request (std::make_shared<Request>())
{
    request->address = file.toString (true).toStdString();
    request->timeoutMilliseconds = timeout;
    const juce::WeakReference<UpdateCheck> check (this);

    // Names under .invalid never resolve: asking would only wait on the resolver.
    if (file.getDomain().endsWithIgnoreCase (".invalid"))
    {
        juce::MessageManager::callAsync ([check] { if (check != nullptr && check->onResult != nullptr) check->onResult (false); });
        return;
    }

    std::thread ([shared = request, check]
    {
        const auto newer = isNewerVersion (fetch (*shared));
        const std::lock_guard<std::mutex> lock (shared->lock);

        // Posted under the lock, so never after the check (and with it, perhaps, the
        // message loop) has gone.
        if (! shared->abandoned)
            juce::MessageManager::callAsync ([check, newer] { if (check != nullptr && check->onResult != nullptr) check->onResult (newer); });
    }).detach();
}

UpdateCheck::~UpdateCheck()
{
    const std::lock_guard<std::mutex> lock (request->lock);
    request->abandoned = true;
}

bool UpdateCheck::isNewerVersion (const std::string& responseBody)
{
    // strtol reads what atoi reads, with a defined result on overflow; the bytes
    // are read as they came, so no text decoding can trip over them.
    return std::strtol (responseBody.c_str(), nullptr, 10) > currentVersion;
}

std::string UpdateCheck::fetch (Request& shared)
{
    std::string response;
    auto* transfer = curl_easy_init();

    if (transfer == nullptr)
        return response;

    // Only the leading number matters: an endless or huge answer is cut short by
    // refusing the rest, which ends the transfer.
    const curl_write_callback keepStart = [] (char* data, size_t size, size_t count, void* body) -> size_t
    {
        auto& text = *static_cast<std::string*> (body);
        const auto bytes = size * count;
        text.append (data, std::min (bytes, (size_t) maxResponseBytes - std::min (text.size(), (size_t) maxResponseBytes)));
        return text.size() < (size_t) maxResponseBytes ? bytes : 0;
    };

    const curl_xferinfo_callback stopWhenAbandoned = [] (void* r, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int
    {
        auto& state = *static_cast<Request*> (r);
        const std::lock_guard<std::mutex> lock (state.lock);
        return state.abandoned ? 1 : 0;
    };

    curl_easy_setopt (transfer, CURLOPT_URL, shared.address.c_str());
    curl_easy_setopt (transfer, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (transfer, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (transfer, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt (transfer, CURLOPT_CONNECTTIMEOUT_MS, shared.timeoutMilliseconds);
    curl_easy_setopt (transfer, CURLOPT_TIMEOUT_MS, shared.timeoutMilliseconds);
    curl_easy_setopt (transfer, CURLOPT_WRITEFUNCTION, keepStart);
    curl_easy_setopt (transfer, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt (transfer, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (transfer, CURLOPT_XFERINFOFUNCTION, stopWhenAbandoned);
    curl_easy_setopt (transfer, CURLOPT_XFERINFODATA, &shared);
    curl_easy_perform (transfer);
    curl_easy_cleanup (transfer);
    return response;
}
