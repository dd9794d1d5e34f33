/*
 * Only names the library; the first resolve() loads it.
 */
#include "core/late_library.h"

LateLibrary::LateLibrary(const QString &file, int version)
    : m_library(file)
{
    // Zero counts as a major version, hence >= and not >.
    if (version >= 0)
        m_library.setFileNameAndVersion(file, version);
}
