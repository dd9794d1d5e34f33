#pragma once

#include <QCoroTask>

class QNetworkReply;

// Resumes once `reply` has finished: at once when it already has or is gone.
QCoro::Task<> replyFinished(QNetworkReply *reply);
