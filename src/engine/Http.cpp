// SPDX-License-Identifier: MIT
#include "engine/Http.h"

#include "engine/BuildSettings.h"

#include <QStringList>

// Only curl's types and constants: its functions are looked up at run time.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <algorithm>
#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace Http {

namespace {

// The verdict of `classify` on an address; `perform` picks the protocol, redirect and proxy rules
// from it. Refused also covers a libcurl that did not load.
enum class Scheme { Refused, Https, LoopbackHttp };

// libcurl, opened on the first request. Most runs never make one (the rates
// cache is fresh), and loading curl with the libraries it needs would cost
// every terminal answer several milliseconds.
struct Curl {
    CURLcode (*global_init)(long);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU*);
    CURLUcode (*url_get)(const CURLU*, CURLUPart, char**, unsigned int);
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
    void (*free)(void*);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
};

// The function's type is taken from the member it fills, so a member's declaration must match
// libcurl's own signature: the cast hides any difference from the compiler.
template <class F>
bool resolve(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Null when libcurl cannot be loaded: every request then fails, quietly,
// like one without a network.
const Curl* curl()
{
    // Initialized once even when several threads ask together, and a failure is kept too: a null
    // result is not tried again in this process. The library stays open because the pointers lead
    // into it.
    static const std::unique_ptr<Curl> api = []() -> std::unique_ptr<Curl> {
#ifdef __APPLE__
        void* library = dlopen("libcurl.4.dylib", RTLD_NOW | RTLD_LOCAL);
#else
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
#endif
        if (!library)
            return nullptr;
        auto c = std::make_unique<Curl>();
        const bool complete = resolve(library, "curl_global_init", c->global_init)
            && resolve(library, "curl_url", c->url) && resolve(library, "curl_url_cleanup", c->url_cleanup)
            && resolve(library, "curl_url_get", c->url_get) && resolve(library, "curl_url_set", c->url_set)
            && resolve(library, "curl_free", c->free) && resolve(library, "curl_easy_init", c->easy_init)
            && resolve(library, "curl_easy_cleanup", c->easy_cleanup)
            && resolve(library, "curl_easy_setopt", c->easy_setopt)
            && resolve(library, "curl_easy_getinfo", c->easy_getinfo)
            && resolve(library, "curl_multi_init", c->multi_init)
            && resolve(library, "curl_multi_cleanup", c->multi_cleanup)
            && resolve(library, "curl_multi_add_handle", c->multi_add_handle)
            && resolve(library, "curl_multi_remove_handle", c->multi_remove_handle)
            && resolve(library, "curl_multi_perform", c->multi_perform)
            && resolve(library, "curl_multi_info_read", c->multi_info_read)
            && resolve(library, "curl_multi_poll", c->multi_poll)
            && resolve(library, "curl_multi_wakeup", c->multi_wakeup);
        // One missing function discards the whole table, so callers test only `curl()` for null
        // and not each member. The global setup runs here, before a handle can exist.
        if (!complete || c->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return nullptr;
        return c;
    }();
    return api.get();
}

// Needs no null check on `curl()`: a handle to release can only have come from a loaded library.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl()->url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

QString urlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl()->url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    QString result = QString::fromUtf8(text);
    // The text was allocated by curl and has to go back through curl's own free, after the copy
    // into `result`.
    curl()->free(text);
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
    // Compared as text, so "0127" is refused here although it parses to 127 above.
    return parts.front() == QLatin1String("127");
}

// Parsed by curl itself, so the address checked is the address fetched.
Scheme classify(const QString& text, UrlHandle* parsed = nullptr)
{
    // The empty text is tested first, so a build without an address does not load libcurl just to
    // refuse it.
    if (text.isEmpty() || !curl())
        return Scheme::Refused;
    UrlHandle url(curl()->url());
    // With no flags set, curl does not guess a missing scheme: "example.com/rates" fails here
    // instead of becoming an http address.
    if (!url || curl()->url_set(url.get(), CURLUPART_URL, text.toUtf8().constData(), 0) != CURLUE_OK)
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
    // Handed over whatever the verdict, and left untouched by the earlier returns, so a caller has
    // to look at the verdict before using the handle.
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
    // Checked before appending, so the body never exceeds the cap. With a cap of 100 and 90 bytes
    // held, a chunk of 20 would make 110 and is turned down whole.
    if (body->bytes.size() + qint64(n) > body->cap)
        return 0;   // curl ends the transfer with a write error
    body->bytes.append(data, qsizetype(n));
    return n;
}

// A result other than zero makes curl abort the transfer. `cancel` is null for a request that
// cannot be cancelled.
int progress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const Cancel*>(userData);
    return cancel && cancel->isCancelled() ? 1 : 0;
}

} // namespace

// The lock is held while waking, and `detach` needs the same lock, so no handle in the list can be
// freed under this loop. The flag is not reset here: later transfers with this Cancel are refused
// by `attach`.
void Cancel::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    // Wakes transfers that sit waiting for a silent server.
    for (void* multi : m_active)
        curl()->multi_wakeup(static_cast<CURLM*>(multi));
}

bool Cancel::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

// Test and registration share one lock, so a cancel either comes first and is seen here, or comes
// later and finds the handle in the list. Without that, a cancel in between would wake nobody.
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
    // `url` is declared here because the easy handle only borrows it: it has to live until that
    // handle is cleaned up. Past the Refused check, `curl()` is known to be non-null.
    static std::optional<Reply> run(const QString& text, Cancel* cancel, Limits limits)
    {
        UrlHandle url;
        const Scheme scheme = classify(text, &url);
        if (scheme == Scheme::Refused)
            return std::nullopt;

        CURL* easy = curl()->easy_init();
        CURLM* multi = curl()->multi_init();
        std::optional<Reply> reply;
        if (easy && multi)
            reply = perform(easy, multi, url.get(), scheme, cancel, limits);
        // `perform` has already taken the easy handle off this one on each of its paths, so the
        // two can be released separately.
        if (multi)
            curl()->multi_cleanup(multi);
        if (easy)
            curl()->easy_cleanup(easy);
        return reply;
    }

private:
    static std::optional<Reply> perform(CURL* easy, CURLM* multi, CURLU* url, Scheme scheme, Cancel* cancel,
                                        Limits limits)
    {
        // Curl holds a bare pointer to this local, so the easy handle must stop transferring
        // before `perform` returns.
        Body body{{}, limits.maxBody};
        curl()->easy_setopt(easy, CURLOPT_CURLU, url);
        curl()->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // Keeps curl from using signals for its timeouts; they are unsuitable here, as refreshes
        // run on threads of their own.
        curl()->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A cancel during a slow name lookup leaves the lookup behind
        // instead of waiting for it.
        curl()->easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl()->easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(limits.timeout.count()));
        curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // Turns down a reply whose announced size is too large before its body is read; `collect`
        // enforces the same limit when no size is announced.
        curl()->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBody));
        curl()->easy_setopt(easy, CURLOPT_USERAGENT, BuildSettings::userAgent);
        curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
        curl()->easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        // Curl calls `progress` only with this switch off.
        curl()->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl()->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &progress);
        curl()->easy_setopt(easy, CURLOPT_XFERINFODATA, cancel);
        if (scheme == Scheme::Https) {
            curl()->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
            curl()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl()->easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
            // Redirects are held to https as well, so a server cannot move the request to an
            // unencrypted address.
            curl()->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        } else {
            // Loopback only: never through a proxy, never elsewhere by redirect.
            curl()->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
            curl()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
            curl()->easy_setopt(easy, CURLOPT_NOPROXY, "*");
        }

        if (curl()->multi_add_handle(multi, easy) != CURLM_OK)
            return std::nullopt;
        // Refused when the cancel came first. The easy handle is already on `multi` by then and
        // has to come off before `run` frees both.
        if (cancel && !cancel->attach(multi)) {
            curl()->multi_remove_handle(multi, easy);
            return std::nullopt;
        }
        // Starts as a failure, so leaving the loop early, by a cancel or a curl error, cannot pass
        // off a partial body as a reply.
        CURLcode result = CURLE_ABORTED_BY_CALLBACK;
        for (;;) {
            int running = 0;
            if (curl()->multi_perform(multi, &running) != CURLM_OK)
                break;
            if (!running) {
                int left = 0;
                // The outcome of a finished transfer comes only through these messages;
                // `multi_perform` itself reports just the state of the multi handle.
                while (CURLMsg* message = curl()->multi_info_read(multi, &left))
                    if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                        result = message->data.result;
                break;
            }
            // A cancel arriving right after this check is not lost: its wakeup makes the following
            // poll return at once rather than after its 1000 ms.
            if (cancel && cancel->isCancelled())
                break;
            // Wakes for network activity, curl's own timers or a cancel.
            if (curl()->multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
                break;
        }
        // Has to come before `run` frees the multi handle, or a later cancel would wake a handle
        // that is gone.
        if (cancel)
            cancel->detach(multi);
        curl()->multi_remove_handle(multi, easy);
        if (result != CURLE_OK)
            return std::nullopt;

        // A status such as 404 still counts as a completed transfer and is returned with its body;
        // judging it is left to the caller.
        long status = 0;
        curl()->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return Reply{status, std::move(body.bytes)};
    }
};

// Sends no request, but a non-empty address does load libcurl. `get` classifies the address again,
// so it does not depend on this having been called.
bool isAllowed(const QString& url)
{
    return classify(url) != Scheme::Refused;
}

std::optional<Reply> get(const QString& url, Cancel* cancel, Limits limits)
{
    return Transfer::run(url, cancel, limits);
}

} // namespace Http
