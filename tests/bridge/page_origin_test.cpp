// The window shows only the app's own pages: whatever in the page tries to take the main window
// elsewhere, it stays, and nothing elsewhere is even asked for; and the bridge and service
// scripts go into pages of exactly the app's origin, not into one that differs by its port.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "harness/host_harness.h"
#include "platform/gtk/backend_gtk.h"

namespace qs {
namespace {

using nlohmann::json;

// A page on the loopback interface that counts the requests for it. (The engine may connect
// ahead of a link's navigation without asking for anything; that is not a visit.)
class LoopbackPage {
 public:
  LoopbackPage() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on the loopback interface");
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/elsewhere.html";
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackPage() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  const std::string& url() const { return url_; }
  int visits() const { return visits_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      char request[4096];
      pollfd c{client, POLLIN, 0};
      if (::poll(&c, 1, 1000) <= 0 || ::recv(client, request, sizeof request, 0) <= 0) {
        ::close(client);
        continue;
      }
      ++visits_;
      const std::string answer =
          "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<!doctype html><p>elsewhere</p>";
      (void)::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  int fd_ = -1;
  std::string url_;
  std::atomic<bool> stop_{false};
  std::atomic<int> visits_{0};
  std::thread thread_;
};

struct Departure {
  const char* name;
  const char* script;  // `{URL}` is the loopback page
  friend void PrintTo(const Departure& departure, std::ostream* out) { *out << departure.name; }
};

class WindowStays : public ::testing::TestWithParam<Departure> {
 protected:
  static void SetUpTestSuite() { host = new testing::HostHarness(); }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
  }
  static testing::HostHarness* host;
};
testing::HostHarness* WindowStays::host = nullptr;

TEST_P(WindowStays, OnTheAppsPage) {
  LoopbackPage elsewhere;
  auto& view = host->window().web_view();
  const auto main = platform::MainThread::adopt();
  const std::string page = view.uri(main);
  ASSERT_TRUE(page.starts_with("quillstreak://localhost/")) << page;
  std::string script = GetParam().script;
  script.replace(script.find("{URL}"), 5, elsewhere.url());
  host->eval("window.stillHere = true; " + script + "; return true;");
  // Each of them starts at once; a second and a half is far more than any needs.
  EXPECT_FALSE(host->pump_until([&] { return elsewhere.visits() > 0 || view.uri(main) != page; },
                                std::chrono::milliseconds(1500)))
      << view.uri(main);
  EXPECT_EQ(elsewhere.visits(), 0);
  EXPECT_EQ(host->eval("return [location.href, window.stillHere === true, typeof window.hostBridge];"),
            json::array({page, true, "object"}));
}

INSTANTIATE_TEST_SUITE_P(
    Navigations, WindowStays,
    ::testing::Values(Departure{"AssigningTheAddress", "location.href = '{URL}'"},
                      Departure{"ReplacingTheAddress", "location.replace('{URL}')"},
                      Departure{"AMetaRefresh", "const m = document.createElement('meta'); m.httpEquiv = 'refresh';"
                                                " m.content = '0; url={URL}'; document.head.append(m)"},
                      Departure{"ALinkTheCodeClicks", "const a = document.createElement('a'); a.href = '{URL}';"
                                                      " document.body.append(a); a.click(); a.remove()"},
                      Departure{"ALoopbackFrame", "const f = document.createElement('iframe'); f.src = '{URL}';"
                                                  " document.body.append(f)"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The engine's script patterns do not look at the port; the scripts do.
TEST(PageOrigin, APageOfTheAppsSchemeAndHostOnAnotherPortGetsNoBridge) {
  testing::HostHarness host;
  auto& view = static_cast<platform::gtk::GtkWebViewImpl&>(host.window().web_view());
  const auto main = platform::MainThread::adopt();
  const auto load = [&](const std::string& address) {
    webkit_web_view_load_uri(view.native(), address.c_str());
    return host.pump_until([&] { return !view.loading(main) && view.uri(main) == address; }, std::chrono::seconds(20));
  };
  // The host's own load: the scheme serves the app's page whatever the port says.
  ASSERT_TRUE(load("quillstreak://localhost:8080/index.html"));
  EXPECT_EQ(host.eval("return [location.origin, typeof window.hostBridge, String(window.alert).includes('[native code]')];"),
            json::array({"quillstreak://localhost:8080", "undefined", true}));
  ASSERT_TRUE(load("quillstreak://localhost/index.html"));
  EXPECT_TRUE(host.pump_until([&] { return host.eval("return typeof window.hostBridge;") == "object"; },
                              std::chrono::seconds(20)));
}

}  // namespace
}  // namespace qs
