// SPDX-License-Identifier: MIT
#include "engine/Http.h"

#include "engine/BuildSettings.h"

#include <QStringList>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace Http {

namespace {

enum class Scheme { Refused, Https, LoopbackHttp };

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

QString urlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    QString result = QString::fromUtf8(text);
    curl_free(text);
    return result;
}

bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("[::1]"))
        return true;
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return false;
    }
    return parts.front() == QLatin1String("127");
}

// Parsed by curl itself, so the address checked is the address fetched.
Scheme classify(const QString& text, UrlHandle* parsed = nullptr)
{
    if (text.isEmpty())
        return Scheme::Refused;
    initCurlOnce();
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.toUtf8().constData(), 0) != CURLUE_OK)
        return Scheme::Refused;
    const QString scheme = urlPart(url.get(), CURLUPART_SCHEME).toLower();
    const QString host = urlPart(url.get(), CURLUPART_HOST);
    if (host.isEmpty())
        return Scheme::Refused;
    Scheme result = Scheme::Refused;
    if (scheme == QLatin1String("https"))
        result = Scheme::Https;
    else if (scheme == QLatin1String("http") && isLoopbackHost(host))
        result = Scheme::LoopbackHttp;
    if (parsed)
        *parsed = std::move(url);
    return result;
}

struct Body {
    QByteArray bytes;
    qint64 cap = 0;
};

size_t collect(char* data, size_t size, size_t count, void* userData)
{
    auto* body = static_cast<Body*>(userData);
    const size_t n = size * count;
    if (body->bytes.size() + qint64(n) > body->cap)
        return 0;   // curl ends the transfer with a write error
    body->bytes.append(data, qsizetype(n));
    return n;
}

int progress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const Cancel*>(userData);
    return cancel && cancel->isCancelled() ? 1 : 0;
}

} // namespace

void Cancel::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    // Wakes transfers that sit waiting for a silent server.
    for (void* multi : m_active)
        curl_multi_wakeup(static_cast<CURLM*>(multi));
}

bool Cancel::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool Cancel::attach(void* multi)
{
    std::lock_guard lock(m_mutex);
    if (m_cancelled)
        return false;
    m_active.push_back(multi);
    return true;
}

void Cancel::detach(void* multi)
{
    std::lock_guard lock(m_mutex);
    m_active.erase(std::remove(m_active.begin(), m_active.end(), multi), m_active.end());
}

// One GET on a multi handle of its own, so a cancel can wake its wait.
class Transfer {
public:
    static std::optional<Reply> run(const QString& text, Cancel* cancel, Limits limits)
    {
        UrlHandle url;
        const Scheme scheme = classify(text, &url);
        if (scheme == Scheme::Refused)
            return std::nullopt;

        CURL* easy = curl_easy_init();
        CURLM* multi = curl_multi_init();
        std::optional<Reply> reply;
        if (easy && multi)
            reply = perform(easy, multi, url.get(), scheme, cancel, limits);
        if (multi)
            curl_multi_cleanup(multi);
        if (easy)
            curl_easy_cleanup(easy);
        return reply;
    }

private:
    static std::optional<Reply> perform(CURL* easy, CURLM* multi, CURLU* url, Scheme scheme, Cancel* cancel,
                                        Limits limits)
    {
        Body body{{}, limits.maxBody};
        curl_easy_setopt(easy, CURLOPT_CURLU, url);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A cancel during a slow name lookup leaves the lookup behind
        // instead of waiting for it.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(limits.timeout.count()));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBody));
        curl_easy_setopt(easy, CURLOPT_USERAGENT, BuildSettings::userAgent);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, cancel);
        if (scheme == Scheme::Https) {
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        } else {
            // Loopback only: never through a proxy, never elsewhere by redirect.
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        }

        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            return std::nullopt;
        if (cancel && !cancel->attach(multi)) {
            curl_multi_remove_handle(multi, easy);
            return std::nullopt;
        }
        CURLcode result = CURLE_ABORTED_BY_CALLBACK;
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            if (!running) {
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(multi, &left))
                    if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                        result = message->data.result;
                break;
            }
            if (cancel && cancel->isCancelled())
                break;
            // Wakes for network activity, curl's own timers or a cancel.
            if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
                break;
        }
        if (cancel)
            cancel->detach(multi);
        curl_multi_remove_handle(multi, easy);
        if (result != CURLE_OK)
            return std::nullopt;

        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return Reply{status, std::move(body.bytes)};
    }
};

bool isAllowed(const QString& url)
{
    return classify(url) != Scheme::Refused;
}

std::optional<Reply> get(const QString& url, Cancel* cancel, Limits limits)
{
    return Transfer::run(url, cancel, limits);
}

} // namespace Http
