# Copies SRC to DST unless DST exists (a player's record is never overwritten).
if(NOT EXISTS "${DST}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
