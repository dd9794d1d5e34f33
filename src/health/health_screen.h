#pragma once

#include "net/screen.h"

class CentredColumn;
class HealthPanel;

// The page of its own for Apple Health: the panel over the link service's summary, with its
// explanation, at most 720 wide with its margins and centred. A refresh uploads what is new,
// then reads the summary again.
class HealthScreen : public Screen
{
    Q_OBJECT
public:
    explicit HealthScreen(QWidget *parent = nullptr);

    HealthPanel *panel() const { return m_panel; }
    CentredColumn *column() const { return m_column; }

    // The panel's width together with its margins, at most.
    static constexpr int widest = 720;
    static constexpr int margin = 16;

private:
    HealthPanel *m_panel;
    CentredColumn *m_column;
};
