#include "dataset/clientdataset.h"

namespace dataset {

TSocketConnection::TSocketConnection() = default;
TSocketConnection::~TSocketConnection() = default;

bool TSocketConnection::Connected() const { return channel_ != nullptr; }

std::string TSocketConnection::Where() const { return Host + ":" + std::to_string(Port); }

void TSocketConnection::Fail(const std::string& message) {
  channel_.reset();
  throw EDatabaseError(message);
}

void TSocketConnection::SetConnected(bool value) {
  if (!value) {
    channel_.reset();
    return;
  }
  if (channel_) return;
  std::string error;
  auto channel = wire::Channel::Connect(Host, Port, ConnectTimeoutMs, error);
  if (!channel) throw EDatabaseError("Cannot connect to the server " + Where() + ": " + error);
  channel_ = std::move(channel);
  // The server creates the remote data module named in the hello, or says why
  // it cannot.
  try {
    const wire::Frame answer =
        Request(wire::EncodeHello({ServerName, ServerGUID}), wire::Type::HelloOk, false);
    if (!wire::DecodeHelloOk(answer.payload)) Fail("Malformed answer from the server " + Where());
  } catch (...) {
    channel_.reset();
    throw;
  }
  ++generation_;
}

void TSocketConnection::Notify(const std::string& frame) {
  if (channel_ && channel_->Send(frame, ReplyTimeoutMs) != wire::Channel::Status::Ok)
    channel_.reset();
}

wire::Frame TSocketConnection::Request(const std::string& frame, wire::Type answer, bool retry) {
  using Status = wire::Channel::Status;
  if (!channel_) SetConnected(true);
  for (int attempt = 0;; ++attempt) {
    Status st = channel_->Send(frame, ReplyTimeoutMs);
    wire::Frame reply;
    if (st == Status::Ok) st = channel_->Receive(reply, ReplyTimeoutMs);
    if (st == Status::Ok) return Checked(std::move(reply), answer);
    // A kept connection that the server has dropped (it restarted, say) is
    // seen only now; a repeatable request gets one fresh connection.
    if (st == Status::Closed && retry && attempt == 0) {
      channel_.reset();
      SetConnected(true);
      continue;
    }
    FailOn(st);
  }
}

wire::Frame TSocketConnection::NextPart() {
  if (!channel_) FailOn(wire::Channel::Status::Closed);
  wire::Frame reply;
  const wire::Channel::Status st = channel_->Receive(reply, ReplyTimeoutMs);
  if (st != wire::Channel::Status::Ok) FailOn(st);
  return Checked(std::move(reply), wire::Type::Data);
}

wire::Frame TSocketConnection::Checked(wire::Frame reply, wire::Type answer) {
  if (reply.type == wire::Type::Error) {
    auto message = wire::DecodeError(reply.payload);
    if (!message) Fail("Malformed answer from the server " + Where());
    throw EDatabaseError(*message);
  }
  // Data is also answered in parts.
  if (reply.type != answer && !(answer == wire::Type::Data && reply.type == wire::Type::DataPart))
    Fail("Unexpected answer from the server " + Where());
  return reply;
}

void TSocketConnection::FailOn(wire::Channel::Status st) {
  switch (st) {
    case wire::Channel::Status::Timeout:
      Fail("The server " + Where() + " did not answer within " + std::to_string(ReplyTimeoutMs) +
           " ms");
    case wire::Channel::Status::Malformed: Fail("Malformed answer from the server " + Where());
    default: Fail("The connection to the server " + Where() + " was lost");
  }
}

}  // namespace dataset
