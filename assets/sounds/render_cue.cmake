# Renders one cue from its recipe with sox.
#   cmake -DSOX=<sox> -DRECIPE=<file.recipe> -DOUT=<file.wav> -DWORK=<scratch dir> -P render_cue.cmake
#
# A recipe is a list of lines; "#" starts a comment.
#   tone <start seconds> <sox synth and effects>   one sound of the cue, laid in at its start time
#   peak <dB>                                       loudest sample of the finished cue (default -3)
# The tones are mixed in floating point, brought to the peak level and written as 16-bit PCM,
# mono, 44.1 kHz, with 0.15 s of silence behind them: the sound server clips the last ~0.1 s
# of a cue, and the silence is what it clips.
cmake_minimum_required(VERSION 3.25)

foreach(var SOX RECIPE OUT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "render_cue.cmake needs -D${var}=...")
  endif()
endforeach()

set(rate 44100)
set(tail 0.15)
set(peak -3)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# -R: noise and dither from a fixed seed, so the same recipe always gives the same bytes.
function(run_sox)
  execute_process(COMMAND "${SOX}" -D -R ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sox ${ARGN}\nfailed (${rc}): ${err}")
  endif()
endfunction()

file(STRINGS "${RECIPE}" lines)
set(tones)
set(n 0)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  separate_arguments(words UNIX_COMMAND "${line}")
  list(POP_FRONT words keyword)
  if(keyword STREQUAL "tone")
    list(POP_FRONT words start)
    math(EXPR n "${n} + 1")
    set(tone "${WORK}/tone${n}.wav")
    run_sox(-n -r ${rate} -c 1 -e floating-point -b 32 "${tone}" ${words} pad ${start})
    list(APPEND tones "${tone}")
  elseif(keyword STREQUAL "peak")
    list(POP_FRONT words peak)
  else()
    message(FATAL_ERROR "${RECIPE}: unknown line: ${line}")
  endif()
endforeach()

list(LENGTH tones count)
if(count EQUAL 0)
  message(FATAL_ERROR "${RECIPE}: no tone lines")
elseif(count EQUAL 1)
  set(mix "${tones}")
else()
  set(mix "${WORK}/mix.wav")
  run_sox(-m ${tones} "${mix}")
endif()

# Written beside and renamed, so a failed run never leaves half a cue behind.
set(partial "${WORK}/cue.wav")
run_sox("${mix}" -r ${rate} -c 1 -e signed-integer -b 16 "${partial}" gain -n ${peak} pad 0 ${tail})
file(RENAME "${partial}" "${OUT}")
