#pragma once

#include <QByteArrayView>
#include <QString>

// SHA-256 as lower-case hex: the digest of page bodies that the page cache stores and the
// service compares (X-QV-Have), and of the session cookie that binds the offline profile.
// Goes through libcrypto, which uses the CPU's SHA instructions where there are any.
QString sha256Hex(QByteArrayView bytes);
