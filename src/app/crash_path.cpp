#include "crash_path.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

#include "core/app_paths.h"

using namespace Qt::StringLiterals;

namespace CrashPath {

namespace {

constexpr int pathBytes = 1024;
constexpr int maxFrames = 64;
constexpr int fatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};

// Zero-filled, filled once at arming and only read afterwards.
char buffer[pathBytes] = {};
// Set once an exception record is on disk; read by the abort's signal handler.
volatile sig_atomic_t exceptionWritten = 0;
// The handler's own stack, so a crash by stack overflow still gets its record.
alignas(16) char alternateStack[64 * 1024];
std::terminate_handler previousTerminate = nullptr;

void writeAll(int fd, const char *bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        count -= size_t(written);
    }
}

void onSignal(int number)
{
    writeFromSignal(number);
    ::signal(number, SIG_DFL);
    // Still blocked inside the handler: the signal ends the process as soon as it returns.
    ::raise(number);
}

QString exceptionName()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    char *readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && readable ? readable : type->name());
    std::free(readable);
    return name;
}

void onTerminate()
{
    if (const std::exception_ptr current = std::current_exception()) {
        QString reason;
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &error) {
            reason = QString::fromUtf8(error.what());
        } catch (...) { }
        // The unwinder has not run for an uncaught exception, so this is the thrower's stack.
        void *frames[maxFrames];
        const int count = ::backtrace(frames, maxFrames);
        QStringList stack;
        if (char **symbols = ::backtrace_symbols(frames, count)) {
            for (int i = 0; i < count; ++i)
                stack.append(QString::fromUtf8(symbols[i]));
            std::free(symbols);
        }
        writeException(exceptionName(), reason, stack);
    }
    if (previousTerminate)
        previousTerminate();
    std::abort();
}

} // namespace

bool set(const QString &path)
{
    const QByteArray bytes = path.toUtf8();
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    exceptionWritten = 0;
    if (bytes.size() >= pathBytes)
        return false;
    std::copy(bytes.cbegin(), bytes.cend(), buffer);
    return true;
}

QString path()
{
    return QString::fromUtf8(buffer);
}

void writeFromSignal(int signal)
{
    const bool append = exceptionWritten != 0;
    const int flags = O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_CREAT | O_TRUNC);
    const int fd = ::open(buffer, flags, 0600);
    if (fd < 0)
        return;

    char line[32];
    size_t at = 0;
    if (append)
        line[at++] = '\n'; // the exception form ends without a line feed
    for (const char *word = "signal "; *word; ++word)
        line[at++] = *word;
    char digits[10];
    int count = 0;
    unsigned value = signal < 0 ? 0u : unsigned(signal);
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < int(sizeof digits));
    while (count > 0)
        line[at++] = digits[--count];
    line[at++] = '\n';
    writeAll(fd, line, at);

    void *frames[maxFrames];
    const int depth = ::backtrace(frames, maxFrames);
    ::backtrace_symbols_fd(frames, depth, fd);
    ::close(fd);
}

void writeException(const QString &name, const QString &reason, const QStringList &stack)
{
    const QString record = u"exception "_s + name + u": "_s + reason + u'\n' + stack.join(u'\n');
    if (AppPaths::writeWhole(path(), record.toUtf8()))
        exceptionWritten = 1;
}

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    // The first backtrace loads the unwinder (and allocates); do it now, not in a handler.
    void *warm[1];
    ::backtrace(warm, 1);

    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    action.sa_flags = SA_ONSTACK;
    // One record at a time: another fatal signal waits until this one has been written.
    sigemptyset(&action.sa_mask);
    for (const int number : fatalSignals)
        sigaddset(&action.sa_mask, number);
    for (const int number : fatalSignals)
        ::sigaction(number, &action, nullptr);

    previousTerminate = std::set_terminate(onTerminate);
}

} // namespace CrashPath
