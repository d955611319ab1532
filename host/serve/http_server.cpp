// The live preview's HTTP server. One thread (the caller's) owns the session
// and runs it in real time; the HTTP server's threads hand it each request
// and wait for the answer, so the modules are only ever called from there.
#include "serve/http_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "base/json.h"
#include "module/platform.h"
#include "serve/api.h"
#include "serve/platform.h"
#include "serve/session.h"

namespace gh {
namespace {

constexpr auto kLongestWait = std::chrono::seconds(25);
constexpr auto kWatchEvery = std::chrono::seconds(1);
constexpr auto kTrimEvery = std::chrono::seconds(10);

// Work handed to the session's thread, and the revision it last published
// for the requests that wait for a change.
class Loop {
  public:
    // From a server thread: runs `work` on the session's thread.
    ApiReply call(std::function<ApiReply()> work) {
        std::packaged_task<ApiReply()> task(std::move(work));
        std::future<ApiReply> answer = task.get_future();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) {
                ApiReply r;
                r.status = 503;
                r.body = "{\"error\":\"the server is stopping\"}\n";
                return r;
            }
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
        return answer.get();
    }

    // From a server thread: waits until the revision passes `since`, the
    // time is up or the server stops.
    void wait_for_change(uint64_t since) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, kLongestWait, [&] { return revision_ > since || stopping_; });
    }

    // On the session's thread: runs what came in until `until`.
    // On the session's thread: runs what comes in until `until` (or until
    // a stop is asked for, when `until_stop`).
    void serve_until(std::chrono::steady_clock::time_point until, Session& session, bool until_stop) {
        for (;;) {
            std::deque<std::packaged_task<ApiReply()>> work;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait_until(lock, until, [&] { return !tasks_.empty() || (until_stop && stop_requested()); });
                work.swap(tasks_);
            }
            if (work.empty()) return;
            for (auto& task : work) task();
            publish(session.revision());
            if (until_stop && stop_requested()) return;
        }
    }

    void publish(uint64_t revision) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (revision == revision_) return;
            revision_ = revision;
        }
        changed_.notify_all();
    }

    void stop_waiting() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
    }

    // Runs what is left and takes no more.
    void close() {
        std::deque<std::packaged_task<ApiReply()>> work;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
            work.swap(tasks_);
        }
        for (auto& task : work) task();
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_, changed_;
    std::deque<std::packaged_task<ApiReply()>> tasks_;
    uint64_t revision_ = 0;
    bool stopping_ = false, closed_ = false;
};

ApiRequest to_api(const httplib::Request& req) {
    ApiRequest r;
    r.method = req.method;
    r.path = req.path;
    for (const auto& [key, value] : req.params) r.query.push_back({key, value});
    r.content_type = req.get_header_value("Content-Type");
    r.body = req.body;
    return r;
}

void to_http(const ApiReply& reply, httplib::Response& res) {
    res.status = reply.status;
    res.set_header("Cache-Control", "no-store");
    if (!reply.allow.empty()) res.set_header("Allow", reply.allow);
    res.set_content(reply.body, reply.content_type.c_str());
}

std::string url_for(const std::string& address, int port) {
    bool v6 = address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

}  // namespace

int run_preview_server(const ServeConfig& config) {
    const std::string& panel_path = config.panel_path;
    const std::string& address = config.address;
    const int port = config.port;
    binary_stdout();

    Session session(panel_path, config.gauge_dirs);
    std::string error;
    if (!session.open(&error)) {
        std::fprintf(stderr, "gaugehost serve: %s\n", error.c_str());
        return 1;
    }

    Loop loop;
    httplib::Server server;
    server.set_keep_alive_timeout(2);
    server.set_payload_max_length(1 << 20);
    // Without a pending connection the server looks at its socket this often
    // (Windows only; elsewhere it waits in accept).
    server.set_idle_interval(0, 200000);
    auto handle = [&](const httplib::Request& req, httplib::Response& res) {
        ApiRequest request = to_api(req);
        for (const ApiRoute& route : api_routes())
            if (route.waits_for_change && request.path == route.path && request.method == route.method) {
                uint64_t since = 0;
                if (wait_since(request, &since) && since > 0) loop.wait_for_change(since);
            }
        to_http(loop.call([&] { return handle_api(session, request); }), res);
    };
    const char* any = R"(/.*)";
    server.Get(any, handle);
    server.Post(any, handle);
    server.Put(any, handle);
    server.Delete(any, handle);
    server.Patch(any, handle);
    server.Options(any, handle);
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        res.status = 500;
        res.set_content("{\"error\":" + json_quote("the server failed on this request: " + what) + "}\n",
                        "application/json");
    });

    install_stop_handler();
    int bound = port == 0 ? server.bind_to_any_port(address) : (server.bind_to_port(address, port) ? port : -1);
    if (bound < 0) {
        std::fprintf(stderr, "gaugehost serve: cannot listen on %s port %d (in use? --port N picks another, 0 any free one)\n",
                     address.c_str(), port);
        return 1;
    }
    if (address != "127.0.0.1")
        std::fprintf(stderr,
                     "gaugehost serve: warning: listening on %s, not only on this machine's 127.0.0.1: whoever "
                     "reaches that address can drive the panel (there is no password)\n",
                     address.c_str());
    std::string url = url_for(address == "0.0.0.0" ? "127.0.0.1" : address, bound);
    std::printf("gaugehost serve: %s at %s (Ctrl-C stops it)\n", panel_path.c_str(), url.c_str());
    std::fflush(stdout);
    if (config.open && !open_in_browser(url, &error))
        std::fprintf(stderr, "gaugehost serve: cannot open the browser: %s\n", error.c_str());

    std::atomic<bool> listening_done{false};
    std::thread listener([&] {
        server.listen_after_bind();
        listening_done = true;
    });

    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / kUpdatesPerSecond));
    auto next_tick = clock::now() + period;
    auto next_watch = clock::now() + kWatchEvery;
    auto next_trim = clock::now() + kTrimEvery;
    while (!stop_requested()) {
        loop.serve_until(std::min(next_tick, next_watch), session, true);
        auto now = clock::now();
        if (now >= next_tick) {
            session.tick();
            next_tick += period;
            if (now - next_tick > std::chrono::seconds(1)) next_tick = now + period;  // fell behind: start afresh
        }
        if (now >= next_watch) {
            session.watch_files();
            next_watch = now + kWatchEvery;
        }
        if (now >= next_trim) {
            release_free_memory();
            next_trim = now + kTrimEvery;
        }
        loop.publish(session.revision());
    }

    std::printf("gaugehost serve: stopping\n");
    std::fflush(stdout);
    loop.stop_waiting();
    server.stop();
    // The server's threads may still hand over requests until they end.
    while (!listening_done) loop.serve_until(clock::now() + std::chrono::milliseconds(20), session, false);
    listener.join();
    loop.close();
    std::printf("gaugehost serve: stopped\n");
    return 0;
}

}  // namespace gh
