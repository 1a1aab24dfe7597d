/*
 * Shows the save dialog and the message box through GTK for the platform's DialogProvider. Each
 * method builds a dialog owned by the parent window and moves its completion callback onto the
 * heap. It then passes that pointer to the dialog's "response" handler. The handler takes the
 * pointer back into a unique_ptr, disposes of the dialog, and calls the callback with an adopted
 * MainThread, so each callback runs once and is freed afterwards.
 */
#include "platform/gtk/backend_gtk.h"

namespace qs::platform::gtk {
namespace {

class GtkDialogs final : public DialogProvider {
 public:
  void show_save(MainThread, Window& parent, SaveDialogRequest request, SaveDialogDone done) override {
    // The parent must be a GtkWindowImpl, since the cast is unchecked.
    GtkWindow* owner = static_cast<GtkWindowImpl&>(parent).native();
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new("Save", owner, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // With this set, GTK asks before the chosen name replaces an existing file.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // Open where people keep documents rather than wherever the program was started from.
    if (auto folder = known_folder(KnownFolder::Documents); folder && std::filesystem::is_directory(*folder)) {
      gtk_file_chooser_set_current_folder(chooser, folder->c_str());
    } else if (auto home = known_folder(KnownFolder::Home)) {
      gtk_file_chooser_set_current_folder(chooser, home->c_str());
    }
    // The default path is put in the name field as a suggested name, not used as a folder.
    if (request.default_path) gtk_file_chooser_set_current_name(chooser, request.default_path->c_str());
    for (const auto& filter : request.filters) {
      GtkFileFilter* f = gtk_file_filter_new();
      gtk_file_filter_set_name(f, filter.name.c_str());
      // Each extension becomes a glob, so a filter with "txt" and "md" matches "*.txt" and "*.md".
      for (const auto& ext : filter.extensions) gtk_file_filter_add_pattern(f, ("*." + ext).c_str());
      gtk_file_chooser_add_filter(chooser, f);  // takes the floating reference
    }
    // This heap copy is owned by the response handler below, which frees it once the dialog
    // answers.
    auto* pending = new SaveDialogDone(std::move(done));
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                       std::unique_ptr<SaveDialogDone> callback(static_cast<SaveDialogDone*>(data));
                       std::optional<std::filesystem::path> chosen;
                       if (response == GTK_RESPONSE_ACCEPT) {
                         gchar_ptr file(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d)));
                         if (file) chosen = std::filesystem::path(file.get());
                       }
                       // The file name has already been copied out, so the reference from
                       // gtk_file_chooser_native_new can be dropped before the callback runs.
                       g_object_unref(d);
                       (*callback)(MainThread::adopt(), std::move(chosen));
                     }),
                     pending);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

  void show_message(MainThread, Window& parent, std::string text, std::function<void(MainThread)> done) override {
    GtkWindow* owner = static_cast<GtkWindowImpl&>(parent).native();
    GtkWidget* dialog = gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                               text.c_str());
    auto* pending = new std::function<void(MainThread)>(std::move(done));
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
                       std::unique_ptr<std::function<void(MainThread)>> callback(
                           static_cast<std::function<void(MainThread)>*>(data));
                       // The dialog is destroyed before the callback, so the callback can open
                       // another one.
                       gtk_widget_destroy(GTK_WIDGET(d));
                       (*callback)(MainThread::adopt());
                     }),
                     pending);
    gtk_widget_show(dialog);
  }
};

}  // namespace

std::unique_ptr<DialogProvider> make_gtk_dialogs() { return std::make_unique<GtkDialogs>(); }

}  // namespace qs::platform::gtk
