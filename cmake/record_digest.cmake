# Script mode: cmake -DLIBRARY=... [-DCHECK=ON] -P record_digest.cmake
# Writes LIBRARY.sha256 beside the library, as sha256sum writes it (the SHA-256
# digest, two blanks, the file's name), which the program's loader compares the
# library with before loading it. With CHECK, only compares: a library whose
# digest differs from the one recorded at its build is damaged and stops the
# install.
file(SHA256 "${LIBRARY}" digest)
get_filename_component(name "${LIBRARY}" NAME)
if(CHECK)
  file(READ "${LIBRARY}.sha256" recorded)
  string(SUBSTRING "${recorded}" 0 64 recorded)
  if(NOT recorded STREQUAL digest)
    message(FATAL_ERROR "${LIBRARY} differs from the digest recorded when it was built (${LIBRARY}.sha256): "
      "it was damaged since; build it again")
  endif()
else()
  file(WRITE "${LIBRARY}.sha256" "${digest}  ${name}\n")
endif()
