#pragma once
// The main window's side of the batch tool's image hand-over: a local socket only this user can
// open, and a one-time token for each start of the tool. A connection that brings the current
// token gets the image as it is at that moment and uses the token up; any other gets a refusal.

#include "main/models/ImageHandOverProtocol.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace ir::main {

struct HandOverTicket {
    QString serverName;
    QString token;
};

class ImageHandOver : public QObject {
    Q_OBJECT
  public:
    explicit ImageHandOver(std::function<HandedImage()> source, QObject* parent = nullptr);
    ~ImageHandOver() override;

    // Listens (on first use) and replaces any earlier token with a new one; nullopt when the
    // socket cannot be opened.
    std::optional<HandOverTicket> issueTicket();
    // Images handed over and requests refused, for the status line and tests.
    int handedOver() const { return handedOver_; }
    int refused() const { return refused_; }

  signals:
    void requestAnswered(bool handedOver);

  private:
    void onConnection();
    void onReadable(QLocalSocket* socket);

    std::function<HandedImage()> source_;
    QLocalServer* server_ = nullptr;
    QString token_;
    int handedOver_ = 0;
    int refused_ = 0;
};

} // namespace ir::main
