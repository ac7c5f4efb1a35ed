#pragma once
// Types shared by every component of the program.

#include <QObject>

#include <functional>

// Every event handler takes the component that raised the event as `Sender`.
using TObject = QObject;

// The plain event: "something happened to Sender".
using TNotifyEvent = std::function<void(TObject* Sender)>;
