/*
 * Schedules reminders as systemd user timers by running commands, and cancels and lists them.
 * Sending and cancelling post a job, which runs at once or, in background mode, in order on one
 * worker thread. An entry reaches the file only after its timer was created, and listing drains
 * the queue before it compares the file with the live timers. mutex_ guards the queue and its two
 * flags but not nextId_, so sendNotification must not be called from several threads at once.
 */
#include "platform/notifications/SystemdNotificationService.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "platform/device/AppInfo.h"
#include "platform/device/FileSystem.h"
#include "platform/engine/Log.h"
#include "platform/notifications/LocalNotifications.h"

namespace engine {

namespace {

const char* const kNotificationsDest = "org.freedesktop.Notifications";
const char* const kNotificationsPath = "/org/freedesktop/Notifications";

// "2026-12-24 04:06:27 UTC": a calendar event that elapses once, at that moment.
std::string calendarEvent(WallTime t) {
    const std::time_t s = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    gmtime_r(&s, &utc);
    char buf[40];
    // The text takes 23 characters, well within the buffer. Naming UTC keeps the moment fixed if
    // the user's time zone changes before it.
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return std::string(buf, n);
}

// The service manager expands $NAME and ${NAME} in a command's arguments; "$$" is "$".
std::string keepDollars(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // "Cost $5" becomes "Cost $$5", which the service manager turns back into "Cost $5".
        out += c;
        if (c == '$') out += '$';
    }
    return out;
}

// A file:// URI of an absolute path, with everything but unreserved characters and "/"
// percent-encoded.
std::string fileUri(const std::string& path) {
    std::string out = "file://";
    static const char* hex = "0123456789ABCDEF";
    // Read as unsigned: a negative char is not valid for isalnum and would give a negative index
    // into hex. A space (0x20) becomes "%20".
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Meant for reading in a log line: arguments with spaces are not quoted, so the result is not a
// command to run.
std::string joined(const std::vector<std::string>& argv) {
    std::string s;
    for (const auto& a : argv) s += (s.empty() ? "" : " ") + a;
    return s;
}

}  // namespace

// file_ is built from settings_, not from the parameter, which has been moved from by then. This
// relies on settings_ being declared before file_.
SystemdNotificationService::SystemdNotificationService(std::shared_ptr<CommandRunner> runner, Settings settings)
    : runner_(std::move(runner)),
      settings_(std::move(settings)),
      file_(settings_.dataFolder + "/reminders.json") {
    if (settings_.appName.empty()) settings_.appName = appInfo().name;
    // Runs after the app name is filled in, because the prefix is derived from it: "Sky Run" gives
    // "sky-run-reminder-". Changing the prefix would hide timers made earlier from cancelling and
    // listing, which both match on it.
    if (settings_.unitPrefix.empty()) {
        // Unit names take letters, digits and a few marks: anything else becomes '-'.
        for (char c : settings_.appName)
            settings_.unitPrefix += std::isalnum(static_cast<unsigned char>(c))
                                        ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                        : '-';
        settings_.unitPrefix += "-reminder-";
    }
    nextId_ = file_.read().nextId;
    // Started last, once the state the loop uses is ready. From here on, worker_ being joinable is
    // the test for background mode.
    if (settings_.background) worker_ = std::thread([this] { workerLoop(); });
}

SystemdNotificationService::~SystemdNotificationService() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();  // runs what is still queued first: a reminder asked for is not lost
}

bool SystemdNotificationService::available(CommandRunner& runner) {
    if (runner.run({"systemctl", "--user", "show-environment"}).exitCode != 0) return false;
    return runner
               .run({"gdbus", "call", "--session", "--dest", kNotificationsDest, "--object-path", kNotificationsPath,
                     "--method", "org.freedesktop.Notifications.GetServerInformation"})
               .exitCode == 0;
}

std::string SystemdNotificationService::describe() const {
    return "user timers of systemd (" + settings_.unitPrefix + "*.timer), shown by notify-send";
}

// Channel "daily.run" with id 7 gives the prefix followed by "daily_2erun-7". The underscore is
// itself escaped (as "_5f"), so two different channels cannot end up with the same name.
std::string SystemdNotificationService::unitName(const std::string& channelId, int id) const {
    std::string name = settings_.unitPrefix;
    static const char* hex = "0123456789abcdef";
    for (unsigned char c : channelId) {
        if (std::isalnum(c)) {
            name += static_cast<char>(c);
        } else {
            name += '_';
            name += hex[c >> 4];
            name += hex[c & 15];
        }
    }
    return name + "-" + std::to_string(id);
}

std::string SystemdNotificationService::iconPath(const std::string& name) const {
    return settings_.dataFolder + "/" + name + ".png";
}

void SystemdNotificationService::post(std::function<void()> job) {
    // Without a worker the job finishes before post returns, so the caller waits for its commands.
    if (!worker_.joinable()) {
        job();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SystemdNotificationService::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping alone does not end the loop: jobs still queued are taken first.
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing left to do
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock that removes the job; otherwise drain could see an empty queue
        // while the last job is still running.
        busy_ = true;
        // Released while the job runs, so that post can queue more without waiting for a command
        // to finish.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

// Must not be called from inside a job on the worker: busy_ is true there, so the wait would never
// end.
void SystemdNotificationService::drain() {
    if (!worker_.joinable()) return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

// Takes its place in the queue: reminders sent earlier are scheduled and then cancelled, while one
// sent after this call survives.
void SystemdNotificationService::cancelAllNotifications() {
    post([this] { cancelNow(); });
}

void SystemdNotificationService::cancelNow() {
    // The scheduled ones: every timer of the game, whatever launch made it.
    const std::vector<std::string> stop{"systemctl", "--user", "stop", settings_.unitPrefix + "*.timer"};
    // A failure is only logged, and the steps below still run. The "*" is matched by systemctl
    // itself.
    if (const CommandResult r = runner_->run(stop); r.exitCode != 0)
        Log::warning("notifications: '" + joined(stop) + "' failed (exit " + std::to_string(r.exitCode) + ")");

    // The ones on display: closed by the ids their timers wrote down. The list is moved
    // aside first so that a reminder firing meanwhile starts a new one.
    const std::string shown = shownIdsPath();
    const std::string closing = shown + ".closing";
    if (fileExists(shown) && moveFileReplacing(shown, closing)) {
        std::ifstream in(closing);
        // A set, so that an id written more than once is closed once.
        std::set<unsigned long> ids;
        for (std::string line; std::getline(in, line);) {
            try {
                std::size_t used = 0;
                // stoul throws on an empty line or on one that does not start with a number, which
                // skips that line. Zero is skipped too, as it is not a valid notification id.
                const unsigned long id = std::stoul(line, &used);
                if (used > 0 && id > 0) ids.insert(id);
            } catch (const std::exception&) {
                // not an id: notify-send wrote nothing useful on that line
            }
        }
        // CloseNotification takes an unsigned 32-bit id, so the argument spells out its type, as
        // in "uint32 17".
        for (unsigned long id : ids)
            runner_->run({"gdbus", "call", "--session", "--dest", kNotificationsDest, "--object-path",
                          kNotificationsPath, "--method", "org.freedesktop.Notifications.CloseNotification",
                          "uint32 " + std::to_string(id)});
        deleteFile(closing);
    }

    // Only the entries are cleared. nextId stays, so that later reminders do not reuse the ids of
    // cancelled ones.
    PendingNotificationsFile::Contents c = file_.read();
    if (!c.entries.empty()) {
        c.entries.clear();
        file_.write(c);
    }
}

// Returns -1 for an unknown channel. In background mode the id comes back before the timer exists,
// so it does not prove that scheduling worked; a failure there shows only in the log.
int SystemdNotificationService::sendNotification(const Notification& notification, const std::string& channelId) {
    const NotificationChannel* channel = findChannel(channelId);
    if (!channel) {
        Log::warning("notification '" + notification.title + "' not scheduled: no channel '" + channelId + "'");
        return -1;
    }
    PendingNotification entry;
    {
        // The ids of the entries written so far, and the next one, as the file keeps
        // them (they never wrap round).
        PendingNotificationsFile::Contents ids{nextId_, {}};
        // takeId looks at the entries only once the ids have reached the largest int, so the file
        // is not read before then.
        if (nextId_ == std::numeric_limits<int>::max()) ids.entries = file_.read().entries;
        entry.id = PendingNotificationsFile::takeId(ids);
        nextId_ = ids.nextId;
    }
    entry.channelId = channel->id;
    entry.channelName = channel->name;
    entry.notification = notification;
    // Keeps the ".timer" ending so that it equals the unit column that pendingNotifications reads
    // from systemctl.
    entry.unit = unitName(channel->id, entry.id) + ".timer";
    // The entry is captured by value, since the job may run after this function has returned.
    post([this, entry] { scheduleNow(entry); });
    return entry.id;
}

void SystemdNotificationService::scheduleNow(const PendingNotification& entry) {
    const Notification& n = entry.notification;
    const std::string unit = unitName(entry.channelId, entry.id);
    // Dollars are doubled only after the first "--", where notify-send's command line begins; what
    // stands before it are options of systemd-run itself. RemainAfterElapse=no unloads a timer
    // that has fired, and append lets several reminders add their ids to one list.
    std::vector<std::string> argv{
        "systemd-run",
        "--user",
        "--quiet",
        "--collect",
        "--unit=" + unit,
        "--description=" + settings_.appName + ": " + n.title,
        "--on-calendar=" + calendarEvent(n.fireTime),
        "--timer-property=AccuracySec=1s",
        "--timer-property=RemainAfterElapse=no",
        "--property=StandardOutput=append:" + shownIdsPath(),
        "--",
        "notify-send",
        "--app-name=" + keepDollars(settings_.appName),
        "--print-id",
    };
    if (!n.smallIcon.empty()) argv.push_back("--icon=" + keepDollars(iconPath(n.smallIcon)));
    if (!n.largeIcon.empty()) argv.push_back("--hint=string:image-path:" + keepDollars(fileUri(iconPath(n.largeIcon))));
    // Ends notify-send's options, so that a title such as "-5 lives" is shown and not parsed as an
    // option.
    argv.push_back("--");
    argv.push_back(keepDollars(n.title));
    argv.push_back(keepDollars(n.text));

    const CommandResult r = runner_->run(argv);
    // A reminder that failed is not written to the file, so it is not listed as pending. Its id is
    // already used up, since nextId_ moved on when it was sent.
    if (r.exitCode != 0) {
        Log::warning("notifications: systemd-run could not schedule '" + n.title + "' (exit " +
                     std::to_string(r.exitCode) + ")");
        return;
    }
    PendingNotificationsFile::Contents c = file_.read();
    // Never moves the file's counter back. Entry 7 raises a stored 5 to 8, while a low id reused
    // after the largest int leaves the counter at its limit.
    c.nextId = std::max(c.nextId, PendingNotificationsFile::following(entry.id));
    c.entries.push_back(entry);
    file_.write(c);
}

std::vector<PendingNotification> SystemdNotificationService::pendingNotifications() {
    // Reminders sent just before this call must reach the file first, or they would be left out.
    drain();
    PendingNotificationsFile::Contents c = file_.read();
    std::set<std::string> waiting;
    // Entries without a unit are judged by the clock alone, so systemctl is not run if no entry
    // has one.
    const bool anyTimer =
        std::any_of(c.entries.begin(), c.entries.end(), [](const PendingNotification& p) { return !p.unit.empty(); });
    if (anyTimer) {
        const CommandResult r = runner_->run({"systemctl", "--user", "list-units", "--all", "--plain", "--no-legend",
                                              "--no-pager", "--type=timer", settings_.unitPrefix + "*"});
        // UNIT LOAD ACTIVE SUB DESCRIPTION; a timer still to elapse is active (waiting).
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string unit, load, active;
            // A line with fewer than three words is ignored.
            if (words >> unit >> load >> active && active == "active") waiting.insert(unit);
        }
    }
    const WallTime now = LocalNotifications::now();
    std::vector<PendingNotification> out;
    for (PendingNotification& p : c.entries) {
        // An entry whose timer has fired or was stopped is left out of the answer but stays in the
        // file, which this function does not rewrite.
        const bool pending = p.unit.empty() ? p.notification.fireTime > now : waiting.count(p.unit) > 0;
        if (pending) out.push_back(std::move(p));
    }
    // Stable, so reminders with the same fire time keep their order from the file.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.notification.fireTime < b.notification.fireTime;
    });
    return out;
}

}  // namespace engine
