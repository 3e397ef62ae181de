/*
 * Gives the abstract stream its defaulted destructor, defined out of line.
 */
#include "ppd/DataStream.h"

DataStream::~DataStream() = default;
