// The loopback CAPI library of the tests: a CAPI 2.0 library (the Linux entry points)
// whose "network" is the far end of an ISDN S0 link, plus control calls for the test.
//
// As the far end it answers LISTEN_REQ with LISTEN_CONF, CONNECT_REQ with CONNECT_CONF and
// CONNECT_ACTIVE_IND, INFO_REQ with INFO_CONF, DISCONNECT_REQ with DISCONNECT_CONF and
// DISCONNECT_IND; the test makes it send INFO_IND (user data, congestion levels, or any
// bytes at all, malformed ones too) and DISCONNECT_IND, or refuse calls. Every message the
// application puts is recorded. Each message handed out lives in a buffer of exactly its
// own length.
//
// Its controller keeps PLCIs as a driver does: each CONNECT_REQ takes one (0x41 the first),
// only a DISCONNECT_RESP naming it frees it (releasing the application does not), and no
// more are taken than the registration's logical connections: a CONNECT_REQ beyond them is
// confirmed with info 0x2003 (no PLCI available) and goes no further.
//
// One application at a time. Thread-safe. Tests load it with dlopen and resolve these
// calls by name (CapiLoopback in capi_loopback_client.h).
#pragma once

#include <cstddef>

extern "C" {
// Results of capi20_isinstalled and capi20_register, and the controller count of the
// profile. Defaults: 0, 0, 2.
void capi_loopback_configure(unsigned installed, unsigned registerResult, unsigned controllers);
// Whether DISCONNECT_REQ is answered with DISCONNECT_IND, INFO_REQ with INFO_CONF (both 1).
void capi_loopback_set_answers(int answerDisconnect, int confirmInfo);
// 1 while an application is registered.
int capi_loopback_registered(void);
// The three values of the last capi20_register.
void capi_loopback_register_args(unsigned* connections, unsigned* blocks, unsigned* blockLength);

// The network refuses the next `count` calls with the cause (a Q.850 value): CONNECT_CONF,
// then INFO_IND with the cause element and DISCONNECT_IND (reason 0x3480 | cause), both
// under the call's PLCI.
void capi_loopback_refuse_calls(unsigned count, unsigned cause);
// The PLCIs taken and not yet freed.
std::size_t capi_loopback_plcis_in_use(void);

// The messages put by the application, in order: the count, and one copied out (its
// length is returned; at most `capacity` bytes are copied).
std::size_t capi_loopback_put_count(void);
std::size_t capi_loopback_put_at(std::size_t index, unsigned char* buffer, std::size_t capacity);

// Messages of the far end to the application.
void capi_loopback_send_user_data(const unsigned char* data, std::size_t length);
void capi_loopback_send_info(unsigned infoNumber, const unsigned char* element, std::size_t length);
void capi_loopback_send_raw(const unsigned char* message, std::size_t length);
void capi_loopback_connect_active(void);
void capi_loopback_clear_call(void);
}
