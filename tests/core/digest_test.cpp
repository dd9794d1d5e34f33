#include <QCryptographicHash>

#include <gtest/gtest.h>

#include "core/digest.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// The digests already stored in page caches and offline profiles were written by Qt's
// hash: the faster one must give the same text, or every stored page looks changed.
TEST(Digest, KnownVectorsAndQtAgree)
{
    EXPECT_EQ(sha256Hex(""), u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s);
    EXPECT_EQ(sha256Hex("abc"), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    QByteArray page(1024 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < page.size(); ++i)
        page[i] = char(i * 131 % 251);
    EXPECT_EQ(sha256Hex(page),
        QString::fromLatin1(QCryptographicHash::hash(page, QCryptographicHash::Sha256).toHex()));
}

} // namespace
