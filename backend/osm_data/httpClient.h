#pragma once
// The web-service client sends its requests through base's HTTP client.
#include "base/httpClient.h"

namespace osm_data {

using base::formEncode;
using base::HttpError;
using base::HttpFields;
using base::HttpRequest;
using base::HttpResponse;
using base::kMaxAnswerBytes;
using base::sendRequest;
using base::withQuery;

}  // namespace osm_data
