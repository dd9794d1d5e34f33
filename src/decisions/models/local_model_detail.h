#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "decisions/records/local_model.h"

class Card;
class Screen;

// The page of one local decision model: what it is and where it runs, its decisions and money in
// three windows, its speed and price against the decision engine, and its training rounds newest
// first with the one in use marked. Everything comes from the record it is handed: it fetches
// nothing and sends nothing.
class LocalModelDetail : public QWidget
{
    Q_OBJECT
public:
    explicit LocalModelDetail(const LocalModel &model, QWidget *parent = nullptr);

    // "×3.5", kept left to right; "Not measured" when absent.
    static QString speedup(std::optional<double> value);

    Screen *screen() const { return m_screen; }

private:
    static QWidget *row(const QString &label, const QString &value);
    static Card *window(
        const QString &title, const std::optional<LocalModel::Window> &window, const QString &id);

    Screen *m_screen;
};
