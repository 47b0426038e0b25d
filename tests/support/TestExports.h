#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// For the life of the object the user's folder of exported spreadsheets lies
// in a temporary folder of its own, and the files the program asks the
// desktop to open are recorded instead of opened.
class TestExports : public QObject {
    Q_OBJECT
public:
    TestExports();
    ~TestExports() override;

    // Every file under the temporary folder now (hidden ones too), by path.
    QStringList files() const;
    // The files the desktop was asked to open, in order.
    QStringList opened;

public slots:
    void open(const QUrl& url);

private:
    QTemporaryDir m_cache;
    QByteArray m_saved;
};
