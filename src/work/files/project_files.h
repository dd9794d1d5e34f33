#pragma once

#include <QCoroTask>

#include "work/records/project_page.h"

class FileRows;
class QLabel;

// The project's files ("files"), always shown: download and preview from private copies.
class ProjectFiles : public ProjectBlock
{
    Q_OBJECT
public:
    explicit ProjectFiles(ProjectPageContext context, QWidget *parent = nullptr);
    void setProject(const ProjectRow &project) override;

    // The symbol of a file of this content type.
    static QString fileIcon(const QString &contentType);
    // The line under a file's name: its size, then its note when there is one.
    static QString detail(const ProjectRow::File &file);
    // The key a file's download runs under in the page's runner.
    static QString key(const ProjectRow::File &file);

    // Downloads the file (offline: the bytes kept from an earlier download) into its private copy
    // and opens it over the page. A second call while the file downloads does nothing.
    void open(const ProjectRow::File &file);

    // Tests: the copy last written for the viewer.
    const QString &lastOpened() const { return m_lastOpened; }

private:
    QCoro::Task<> download(ProjectRow::File file);

    ProjectPageContext m_context;
    ProjectSection *m_section;
    QLabel *m_empty;
    FileRows *m_rows;
    QString m_lastOpened;
};
