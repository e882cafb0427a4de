#include "platform/report/FileOutput.h"

#include "platform/report/Output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace report {

namespace {

QString reasonOf(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("não há espaço livre no disco");
    case EFBIG:
        return QStringLiteral("o arquivo passaria do tamanho permitido");
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão de gravação");
    case EROFS:
        return QStringLiteral("o sistema de arquivos é somente leitura");
    case ENOENT:
        return QStringLiteral("a pasta não existe");
    case ENOTDIR:
        return QStringLiteral("o caminho passa por um arquivo que não é uma pasta");
    case EISDIR:
        return QStringLiteral("o caminho é uma pasta");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no dispositivo");
    default:
        return QString::fromLocal8Bit(std::strerror(code));
    }
}

[[noreturn]] void fail(const QString &path, int code)
{
    throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(path, reasonOf(code)));
}

// Writes to a file descriptor in chunks. The first failure is kept and every later write refused,
// since the writers (PDF, image) do not look at what a write returns.
class DescriptorDevice final : public QIODevice
{
public:
    explicit DescriptorDevice(int descriptor) : m_descriptor(descriptor)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~DescriptorDevice() override { QIODevice::close(); }

    bool isSequential() const override { return true; } // what was written cannot be sought back to
    // The error number of the first failed write, after sending what is still held; 0 when all went.
    int finish()
    {
        send();
        return m_failure;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failure) return -1;
        m_pending.append(data, size);
        if (m_pending.size() >= kChunk && !send()) return -1;
        return size;
    }

private:
    static constexpr qsizetype kChunk = 64 * 1024;

    bool send()
    {
        const char *next = m_pending.constData();
        qsizetype left = m_pending.size();
        while (left > 0 && !m_failure) {
            const ssize_t written = ::write(m_descriptor, next, size_t(left));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                m_failure = written < 0 ? errno : EIO;
                break;
            }
            next += written;
            left -= written;
        }
        m_pending.clear();
        return !m_failure;
    }

    int m_descriptor;
    int m_failure = 0;
    QByteArray m_pending;
};

// The temporary file beside the target; it goes unless it was renamed.
struct Temporary
{
    QByteArray path;
    int descriptor = -1;
    bool renamed = false;
    ~Temporary()
    {
        if (descriptor >= 0) ::close(descriptor);
        if (!path.isEmpty() && !renamed) ::unlink(path.constData());
    }
};

// Where the bytes go in the end: a link is followed (to a name that may not exist yet).
QString finalTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

void writeDirectly(const QString &path, const QByteArray &target,
                   const std::function<void(QIODevice &)> &write)
{
    const int descriptor = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) fail(path, errno);
    int failure = 0;
    {
        DescriptorDevice device(descriptor);
        try {
            write(device);
        } catch (...) {
            ::close(descriptor);
            throw;
        }
        failure = device.finish();
    }
    if (::close(descriptor) != 0 && !failure) failure = errno;
    if (failure) fail(path, failure);
}

} // namespace

void writeWholeFile(const QString &path, const std::function<void(QIODevice &device)> &write)
{
    const QString targetPath = finalTarget(path);
    const QByteArray target = QFile::encodeName(targetPath);
    struct stat existing
    {
    };
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) fail(path, EISDIR);
    if (exists && !S_ISREG(existing.st_mode)) return writeDirectly(path, target, write);

    const QFileInfo info(targetPath);
    Temporary temporary;
    for (int attempt = 0; attempt < 100 && temporary.descriptor < 0; ++attempt) {
        const QString name =
            QStringLiteral(".%1.%2.tmp")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate() % 1000000, 6, 10, QLatin1Char('0'));
        const QByteArray candidate = QFile::encodeName(info.absoluteDir().filePath(name));
        // A new file takes the usual permissions (the process's mask applies); a replaced one keeps its own.
        const int descriptor =
            ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) fail(path, errno);
        temporary.path = candidate;
        temporary.descriptor = descriptor;
    }
    if (temporary.descriptor < 0) fail(path, EEXIST);
    if (exists) ::fchmod(temporary.descriptor, existing.st_mode & 07777);

    int failure = 0;
    {
        DescriptorDevice device(temporary.descriptor);
        write(device);
        failure = device.finish();
    }
    // The disk may report a full device only when the data reaches it.
    if (!failure && ::fsync(temporary.descriptor) != 0 && errno != EINVAL) failure = errno;
    const int descriptor = std::exchange(temporary.descriptor, -1);
    if (::close(descriptor) != 0 && !failure) failure = errno;
    if (failure) fail(path, failure);
    if (::rename(temporary.path.constData(), target.constData()) != 0) fail(path, errno);
    temporary.renamed = true;
}

} // namespace report
