// Loading a script chunk, source or precompiled. Lua 5.1 reads a precompiled chunk's counts and
// allocates for them before it knows the bytes are there, so a damaged file of a few bytes could
// ask for gigabytes; every count is checked against the bytes left first.
#pragma once

#include <lua.hpp>

#include <cstddef>

namespace tovrane::script {

// False when a precompiled chunk (one that begins with Lua's signature) holds a count, length
// or nesting its bytes cannot hold. Source chunks, and chunks whose header Lua itself refuses,
// are left to Lua.
bool PrecompiledChunkFits(const void* data, std::size_t size);

// luaL_loadbuffer after that check: 0 with the function pushed, or an error status with its
// message pushed ("<chunk>: damaged precompiled chunk" for a count the bytes cannot hold).
int LoadChunk(lua_State* state, const void* data, std::size_t size, const char* chunk_name);

}  // namespace tovrane::script
