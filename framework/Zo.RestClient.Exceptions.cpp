/*
 * Builds the request exception around a shared, read-only copy of the failed message, so copies of
 * the exception share one message.
 */
#include "Zo.RestClient.Exceptions.h"

#include "Zo.Rest.Consts.h"

namespace {
std::shared_ptr<const TRestMessage> CopyOf(const TRestMessage& ASource, int AResponseStatus)
{
    auto copy = std::make_shared<TRestMessage>();
    copy->Assign(ASource);
    // A 404 response whose body states no status yields 404; a body stating 409 keeps 409.
    if (copy->HttpStatus() == 0)
        copy->SetHttpStatus(AResponseStatus);
    return copy;
}
} // namespace

ERestClientRequestException::ERestClientRequestException(const TRestMessage& ARestMessage, int AResponseStatus)
    : ERestClientException(ARestMessage.ErrorDetails()), FRestMessage(CopyOf(ARestMessage, AResponseStatus))
{}

bool ERestClientRequestException::IsNotFound() const
{
    return FRestMessage->HttpStatus() == TRestConsts::NotFoundHttpErrorCode;
}
