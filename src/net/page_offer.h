#pragma once

#include <QString>

#include <QCoroTask>

#include "net/api.h"

// Whether the service offers a page: the `visible` flag of its record, false on any failure (the
// page's row then stays away while the service cannot say).
template <typename Record> QCoro::Task<bool> offeredBy(QString path)
{
    try {
        const API::Typed<Record> page = co_await API::page<Record>(path);
        const bool visible = page.value && page.value->visible;
        co_return visible;
    } catch (...) {
        co_return false;
    }
}
