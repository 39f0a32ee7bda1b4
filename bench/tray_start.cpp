// Start-up time to the tray: starts a program and prints how many milliseconds passed from
// its start until a window of its own (by _NET_WM_PID) was viewable on the X display,
// then its process id, then the processor time its threads had used by then (from the
// scheduler's per-thread statistics, in milliseconds): far steadier from one start to
// the next than the time on the clock, which a virtual machine scatters. The program
// keeps running; the caller ends it.
//   tray_start PROGRAM [ARGUMENT...]      prints "MILLISECONDS PID CPU-MILLISECONDS"
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// xcb hands over replies allocated with malloc, which the caller must free.
template <class Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The 0 asks the server to create the atom if it does not exist yet, so this works before any
// program has used the name.
xcb_atom_t atom(xcb_connection_t *x, const char *name)
{
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Every window below root, parents first; the requests of one level go out together.
std::vector<xcb_window_t> allWindows(xcb_connection_t *x, xcb_window_t root)
{
    std::vector<xcb_window_t> all, level{root};
    while (!level.empty()) {
        // Sending all requests before reading any reply costs about one round trip per level
        // instead of one per window.
        std::vector<xcb_query_tree_cookie_t> cookies;
        for (const xcb_window_t window : level)
            cookies.push_back(xcb_query_tree(x, window));
        std::vector<xcb_window_t> next;
        for (const auto cookie : cookies) {
            const Owned<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(x, cookie, nullptr),
                                                      &std::free);
            // A window can vanish between being listed and being queried; it then has no reply,
            // and its children are skipped.
            if (!reply)
                continue;
            const xcb_window_t *children = xcb_query_tree_children(reply.get());
            next.insert(next.end(), children,
                        children + xcb_query_tree_children_length(reply.get()));
        }
        all.insert(all.end(), next.begin(), next.end());
        level = std::move(next);
    }
    return all;
}

// Asks for the owner and map state of every window, then looks for one that has both the given
// process id and a viewable state. A window owned by a child process of the program does not
// match.
bool viewableWindowOf(xcb_connection_t *x, xcb_window_t root, xcb_atom_t pidAtom, pid_t pid)
{
    const std::vector<xcb_window_t> windows = allWindows(x, root);
    std::vector<xcb_get_property_cookie_t> pids;
    std::vector<xcb_get_window_attributes_cookie_t> states;
    for (const xcb_window_t window : windows) {
        // The length counts 32-bit units, so 1 asks for the four bytes of one process id.
        pids.push_back(xcb_get_property(x, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
        states.push_back(xcb_get_window_attributes(x, window));
    }
    bool found = false;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Owned<xcb_get_property_reply_t> owner(xcb_get_property_reply(x, pids[i], nullptr),
                                                    &std::free);
        const Owned<xcb_get_window_attributes_reply_t> state(
            xcb_get_window_attributes_reply(x, states[i], nullptr), &std::free);
        // After a match the loop goes on, so that every outstanding reply is still collected and
        // freed. A window without the property has a value length of 0 and is passed over.
        if (found || !owner || !state || xcb_get_property_value_length(owner.get()) != 4)
            continue;
        const auto ownerPid =
            *static_cast<const std::uint32_t *>(xcb_get_property_value(owner.get()));
        // Viewable means the window and all its ancestors are mapped, so an icon inside a hidden
        // panel does not count yet.
        found = ownerPid == std::uint32_t(pid) && state->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    return found;
}

// The processor time of every thread the process has now, from /proc/PID/task/*/schedstat
// (its first field: nanoseconds on a processor).
double cpuMilliseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    struct DirClose {
        void operator()(DIR *dir) const { closedir(dir); }
    };
    const std::unique_ptr<DIR, DirClose> dir(opendir(tasks.c_str()));
    if (!dir)
        return -1;
    unsigned long long nanoseconds = 0;
    while (const dirent *entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + '/' + entry->d_name + "/schedstat");
        unsigned long long onProcessor = 0;
        if (stat >> onProcessor)
            nanoseconds += onProcessor;
    }
    return double(nanoseconds) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fputs("usage: tray_start PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fputs("tray_start: no X display\n", stderr);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_atom_t pidAtom = atom(x, "_NET_WM_PID");

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        if (viewableWindowOf(x, root, pidAtom, pid)) {
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            std::printf("%.1f %d %.1f\n", took.count(), int(pid), cpuMilliseconds(pid));
            xcb_disconnect(x);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("timeout %d\n", int(pid));
    xcb_disconnect(x);
    return 1;
}
