# Runs one fuzz target the same way every time: its seeds by name, then RUNS inputs mutated from
# them with libFuzzer's seed SEED. What else would steer the mutations is kept out: the order of a
# folder listing (-seed_inputs takes the order given), addresses (without address-space
# randomisation where the machine allows it, and without the comparison tracing that feeds
# compared values, pointers among them, back into the mutations), Qt's per-process hash seed, and
# the clock (-reload=0: no rereading of the corpus folder every second).
#   cmake -DTARGET=... -DSEEDS=<folder> -DWORK=<folder> -DARTIFACTS=<prefix> -DSEED=n -DRUNS=n
#         -P RunFuzzTarget.cmake
foreach(variable TARGET SEEDS WORK ARTIFACTS SEED RUNS)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "RunFuzzTarget.cmake: ${variable} is not set")
    endif()
endforeach()

file(GLOB seeds LIST_DIRECTORIES false "${SEEDS}/*")
if(NOT seeds)
    message(FATAL_ERROR "no seeds in ${SEEDS}")
endif()
list(SORT seeds)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus")
list(JOIN seeds "," seedList)
file(WRITE "${WORK}/seeds.txt" "${seedList}")

set(fixedAddresses)
execute_process(COMMAND setarch -R true RESULT_VARIABLE noRandomisation OUTPUT_QUIET ERROR_QUIET)
if(noRandomisation EQUAL 0)
    set(fixedAddresses setarch -R)
endif()
set(ENV{QT_HASH_SEED} 0)

execute_process(
    COMMAND ${fixedAddresses} "${TARGET}" -seed=${SEED} -runs=${RUNS}
            -seed_inputs=@${WORK}/seeds.txt -use_cmp=0 -use_memmem=0 -reload=0
            -timeout=60 -rss_limit_mb=2048 -print_final_stats=1
            -artifact_prefix=${ARTIFACTS} "${WORK}/corpus"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TARGET} failed (${status}); the input that broke it is next to ${ARTIFACTS}")
endif()
