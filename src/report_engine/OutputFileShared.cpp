// The members of OutputFile that need no call of the system's own; the rest
// is in OutputFile.cpp (POSIX systems) and OutputFileWindows.cpp.
#include "report_engine/OutputFile.h"

#include "report_engine/SystemErrorText.h"

namespace report {

bool OutputKind::matches(QFile& existing) const
{
    return existing.read(signature.size()) == signature && (!isOfKind || isOfKind(existing));
}

OutputFileError::OutputFileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message)
{
}

OutputFile::~OutputFile()
{
    if (!committed_)
        discard();
}

void OutputFile::fail(const QString& cause)
{
    throwError(errno_ != 0 ? report::systemErrorText(errno_) : cause);
}

qint64 OutputFile::readData(char*, qint64)
{
    return -1;
}

void OutputFile::throwError(const QString& cause)
{
    discard();
    throw OutputFileError(QStringLiteral("Não foi possível gravar %1: %2").arg(path_, cause));
}

} // namespace report
