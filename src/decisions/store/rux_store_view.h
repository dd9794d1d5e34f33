#pragma once

#include "app/placeholder_page.h"

// The store of ready-made decision systems.
class RuxStoreView : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit RuxStoreView(QWidget *parent = nullptr);
    static QString title();
};
