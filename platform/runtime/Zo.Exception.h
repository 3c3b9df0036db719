#pragma once

#include <QString>

#include <exception>

// The root of the program's exceptions: a message, and the class name the central handler classifies by.
class Exception : public std::exception
{
public:
    explicit Exception(QString AMessage) : FMessage(std::move(AMessage)), FWhat(FMessage.toUtf8()) {}
    ~Exception() override = default;

    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FWhat.constData(); }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }

protected:
    void SetMessage(QString AMessage)
    {
        FMessage = std::move(AMessage);
        FWhat = FMessage.toUtf8();
    }

private:
    QString FMessage;
    QByteArray FWhat;
};

// Declares an exception class with its base and the class name it reports.
#define ZO_DECLARE_EXCEPTION(AName, ABase)                                                                             \
    class AName : public ABase                                                                                         \
    {                                                                                                                  \
    public:                                                                                                            \
        using ABase::ABase;                                                                                            \
        QString ClassName() const override { return QStringLiteral(#AName); }                                          \
    }

// The message of any exception, ours or not.
inline QString ExceptionMessage(const std::exception& AException)
{
    if (auto* own = dynamic_cast<const Exception*>(&AException))
        return own->Message();
    return QString::fromUtf8(AException.what());
}

// The errors of the runtime routines: bad input, a failing file or resource.
ZO_DECLARE_EXCEPTION(ERuntimeError, Exception);
// A text or value that does not convert to the type asked for.
ZO_DECLARE_EXCEPTION(EConvertError, ERuntimeError);
// A file that cannot be opened for reading.
ZO_DECLARE_EXCEPTION(EFOpenError, ERuntimeError);
// A file that cannot be created or written.
ZO_DECLARE_EXCEPTION(EFCreateError, ERuntimeError);
// A folder that cannot be created, or another input/output failure.
ZO_DECLARE_EXCEPTION(EInOutError, ERuntimeError);
// A resource that the program does not carry.
ZO_DECLARE_EXCEPTION(EResNotFound, ERuntimeError);
// An operation or an answer that this program does not support (a server of another product).
ZO_DECLARE_EXCEPTION(ENotSupportedException, Exception);
