/*
 * Stamps a new message with the current time and copies one message into another, the source's
 * timestamp included.
 */
#include "Zo.Rest.Message.h"

TRestMessage::TRestMessage() : FTimestamp(TClock::Now()) {}

void TRestMessage::Assign(const TRestMessage& ASource)
{
    FTimestamp = ASource.FTimestamp;
    FErrorClass = ASource.FErrorClass;
    FErrorDetails = ASource.FErrorDetails;
    FHttpStatus = ASource.FHttpStatus;
    FHttpMethod = ASource.FHttpMethod;
    FHttpResource = ASource.FHttpResource;
    FHttpRequestId = ASource.FHttpRequestId;
    // Without this, keys that ASource lacks would survive the copy.
    FMessages.Clear();
    for (const TStringDictionary::TEntry& entry : ASource.FMessages.Entries())
        FMessages.AddOrSetValue(entry.first, entry.second);
}
