#pragma once

#include <QByteArrayView>
#include <QString>

// SHA-256 as lower-case hex: the digest of page bodies that the page cache stores and the
// service compares (X-QV-Have), and of the session cookie that binds the offline profile.
// Large inputs go through libcrypto, which uses the CPU's SHA instructions where there are any;
// it is opened on the first of them, so a start that hashes only a cookie never loads it.
QString sha256Hex(QByteArrayView bytes);
