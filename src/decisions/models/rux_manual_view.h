#pragma once

#include "app/placeholder_page.h"

// The manual every new decision system is built by.
class RuxManualView : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit RuxManualView(QWidget *parent = nullptr);
    static QString title();
};
