#include "core/digest.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include "core/late_library.h"

using namespace Qt::StringLiterals;

namespace {

// Below this Qt's own hash takes a few microseconds more than libcrypto's: the small digests
// of a start (the session cookie's, the data folder's) never pay for loading libcrypto, which
// takes longer than they all do.
constexpr qsizetype cryptoFrom = 16 * 1024;

struct Crypto
{
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
};

// Opened on the first large digest rather than linked, which would load it (and relocate it)
// at every start. Resolved once; a thread that asks meanwhile waits for it.
const Crypto &crypto()
{
    static const Crypto loaded = [] {
        LateLibrary library(u"crypto"_s, 3);
        Crypto found;
        library.resolve(found.digest, "EVP_Digest");
        library.resolve(found.sha256, "EVP_sha256");
        if (!library.complete())
            found = {};
        return found;
    }();
    return loaded;
}

} // namespace

QString sha256Hex(QByteArrayView bytes)
{
    if (bytes.size() >= cryptoFrom) {
        if (const Crypto &lib = crypto(); lib.digest) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            if (lib.digest(bytes.data(), size_t(bytes.size()), digest, &length, lib.sha256(), nullptr) == 1)
                return QString::fromLatin1(
                    QByteArray::fromRawData(reinterpret_cast<const char *>(digest), int(length)).toHex());
        }
    }
    // Small, or libcrypto is missing or refused (out of memory, a FIPS policy without SHA-256):
    // the same digest, slower.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
