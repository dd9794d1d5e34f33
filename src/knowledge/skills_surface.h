#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

// The Skills page of the shell: the owner's dashboard, or the account skills shelf for everyone
// else. It follows the session and puts the other one in place when ownership changes.
class SkillsSurface : public QWidget
{
    Q_OBJECT
public:
    explicit SkillsSurface(QWidget *parent = nullptr);

    // The page stack shown now.
    QWidget *current() const { return m_current; }

private:
    void follow();

    std::optional<bool> m_owner; // whom the shown page is for
    QPointer<QWidget> m_current;
};
