// One running instance per user and data folder.
//
// Two windows on the same data folder each read the session list and write it back whole, so
// one of them loses the other's sessions, and a second start's sweep removes the first one's
// temporaries while their writes are under way. A later start therefore hands itself over to
// the running instance: on the session bus, as GTK applications do, by the application id (the
// running one shows its window), and by a lock in the data folder, which holds without a bus
// too. The lock is taken before anything of the application starts, so a start that ends here
// has touched neither the page's files nor the web view's data.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/gtk/backend_gtk.h"

namespace qs::platform {
namespace {

class GtkInstance final : public Instance {
 public:
  GtkInstance(int lock_fd, gtk::gobject_ptr<GtkApplication> app) : lock_fd_(lock_fd), app_(std::move(app)) {
    g_signal_connect(app_.get(), "activate", G_CALLBACK(&GtkInstance::on_activate), this);
  }
  ~GtkInstance() override {
    g_signal_handlers_disconnect_by_data(app_.get(), this);
    if (lock_fd_ >= 0) ::close(lock_fd_);
  }
  void on_activated(MainThread, std::function<void(MainThread)> handler) override { handler_ = std::move(handler); }

 private:
  static void on_activate(GApplication*, gpointer self) {
    auto& instance = *static_cast<GtkInstance*>(self);
    if (instance.handler_) instance.handler_(MainThread::adopt());
  }

  int lock_fd_;  // the lock lasts as long as the descriptor, and goes with the process
  gtk::gobject_ptr<GtkApplication> app_;
  std::function<void(MainThread)> handler_;
};

// Whether GIO would find a session bus without starting one: DBUS_SESSION_BUS_ADDRESS, or the
// bus of the user's runtime folder. Asked for a bus otherwise, GIO runs dbus-launch, which
// leaves a bus daemon of its own behind.
bool session_bus_at_hand() {
  if (const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS")) return *address != '\0';
  const std::string bus = std::string(g_get_user_runtime_dir()) + "/bus";
  struct stat st {};
  return ::stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The data folder the application has below the home folder the system names for the user,
// whatever HOME and XDG_DATA_HOME say.
std::optional<std::filesystem::path> ordinary_data_folder(const std::string& identifier) {
  const passwd* user = ::getpwuid(::getuid());
  if (!user || !user->pw_dir || user->pw_dir[0] != '/') return std::nullopt;
  std::error_code ec;
  auto folder = std::filesystem::weakly_canonical(std::filesystem::path(user->pw_dir) / ".local/share" / identifier, ec);
  if (ec) return std::nullopt;
  return folder;
}

void warn(const std::string& text) {
  std::fprintf(stderr, "quillstreak: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace

Result<InstanceClaim> claim_instance(const std::string& identifier, const std::filesystem::path& lock_file) {
  // GtkApplication opens the display as it registers, and ends the process when there is none.
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open a display"};

  std::error_code ec;
  const std::filesystem::path folder = lock_file.parent_path();
  std::filesystem::create_directories(folder, ec);
  std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
  if (ec) canonical = folder.lexically_normal();
  const std::string id = instance_id(identifier, canonical, ordinary_data_folder(identifier));

  const bool bus = session_bus_at_hand();
  auto app = gtk::adopt_ref(gtk_application_new(id.c_str(), bus ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE));
  GError* raw = nullptr;
  if (!g_application_register(G_APPLICATION(app.get()), nullptr, &raw)) {
    gtk::gerror_ptr error(raw);
    warn(std::string("the session bus did not take the application's name (") + (error ? error->message : "") +
         "); the lock in the data folder stands alone");
  } else if (g_application_get_is_remote(G_APPLICATION(app.get()))) {
    // The running instance shows its window; the request must be on its way before this ends.
    g_application_activate(G_APPLICATION(app.get()));
    if (GDBusConnection* connection = g_application_get_dbus_connection(G_APPLICATION(app.get())))
      g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    // Kept: the process ends right after, and GIO warns when a registered application goes.
    (void)app.release();
    return InstanceClaim{};
  }

  const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    return InstanceClaim{std::make_unique<GtkInstance>(fd, std::move(app)), {}};
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (error == EWOULDBLOCK)
    return InstanceClaim{nullptr, "quillstreak: already running with its data in " + folder.string() +
                                      "; this start ends"};
  // A folder the user cannot write holds nothing of the page's either; the page then keeps its
  // files in its own storage, and this start goes on.
  warn("cannot lock " + lock_file.string() + " (" + std::strerror(error) +
       "); a second start on the same data folder is not kept out");
  return InstanceClaim{std::make_unique<GtkInstance>(-1, std::move(app)), {}};
}

}  // namespace qs::platform
