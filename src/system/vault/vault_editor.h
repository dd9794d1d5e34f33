#pragma once

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include "system/vault/vault_item.h"
#include "system/vault/vault_signature_pad.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class VaultStore;

// The form that creates a vault item or changes one: one input per field of the kind, the
// password generator, and the pad for a signature. Typed and revealed values live only here and
// go with the sheet. Save sends the whole new item, or only the changed fields of an existing
// one; it runs beside the sheet, so Cancel never stops it and `saved` still hears of success.
// A window-modal sheet opened with open(), deleted when closed. Main thread.
class VaultEditor : public QDialog
{
    Q_OBJECT
public:
    using Saved = std::function<void(const VaultItem &)>;

    VaultEditor(VaultStore &store, VaultKind kind, std::optional<VaultItem> item, Saved saved,
        QWidget *parent = nullptr);
    ~VaultEditor() override;

    static QString newTitle();
    static QString editTitle();
    static QString savingFailed();

    VaultKind kind() const { return m_kind; }
    const QMap<QString, QString> &values() const { return m_values; }
    const QSet<QString> &visible() const { return m_visible; }
    const SignatureDrawing &drawing() const { return m_drawing; }
    bool busy() const { return m_busy; }
    const QString &failure() const { return m_failure; }

    // A title with a visible character and, for a new signature, at least one stroke.
    bool ready() const;
    // Fills the inputs from the item once; what was typed stays.
    void seed();
    // A new item only: the inputs of that kind show, typed values stay.
    void setKind(VaultKind kind);
    void setValue(const QString &key, const QString &text);
    void setDrawing(const SignatureDrawing &drawing);
    void generatePassword();
    void toggleVisible(const QString &key);
    // The fields a save sends now, "image" included.
    QMap<QString, QString> outgoing() const;
    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildFields();
    void render();
    void finish(std::optional<VaultItem> item, QString failure);
    QWidget *padSection();

    QPointer<VaultStore> m_store;
    VaultKind m_kind;
    std::optional<VaultItem> m_item;
    Saved m_saved;
    QMap<QString, QString> m_values;
    QMap<QString, QString> m_original;
    QSet<QString> m_visible;
    bool m_busy = false;
    QString m_failure;
    SignatureDrawing m_drawing;
    QImage m_oldPicture;

    QComboBox *m_kindPicker = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_fields = nullptr;
    QVBoxLayout *m_fieldsColumn = nullptr;
    QWidget *m_pad = nullptr;
    SignaturePad *m_signPad = nullptr;
    QPushButton *m_clear = nullptr;
    QLabel *m_failureLine = nullptr;
    QPushButton *m_saveButton = nullptr;

    friend struct VaultEditorSaving;
};
