/*
 * Turns an errno value into a short Portuguese cause, giving codes that call for the same reaction
 * one shared text. Codes without a case fall back to the C library's message.
 */
#include "report_engine/SystemErrorText.h"

#include <cerrno>
#include <cstring>

namespace report {

QString systemErrorText(int error)
{
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    // Guarded because not every platform defines this code; a used-up quota reads as a full disk.
    case EDQUOT:
#endif
        return QStringLiteral("disco cheio");
    case EFBIG:
        return QStringLiteral("arquivo maior que o limite permitido");
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case EROFS:
        return QStringLiteral("disco somente leitura");
    case ENOENT:
        return QStringLiteral("pasta ou arquivo não existe");
    case ENOTDIR:
        return QStringLiteral("um componente do caminho não é uma pasta");
    case EISDIR:
        return QStringLiteral("é uma pasta");
    case ELOOP:
        return QStringLiteral("é um link simbólico");
    case ENAMETOOLONG:
        return QStringLiteral("nome longo demais");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no disco");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("arquivo em uso");
    default:
        // This text follows the C library's locale, so its language may differ from the cases
        // above, and it is decoded as local 8-bit.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace report
