# SPDX-License-Identifier: GPL-3.0-or-later
# The page's module: the calculation core of both programs as WebAssembly with
# the session functions of src/web, loaded by the page's worker
# (web/src/worker.js) and by the batch runner bench/wasm_batch.mjs under
# Node.js (which mounts the host's folders with NODEFS).
# scripts/build-web.sh builds it and the page.
add_executable(ormic_web src/web/web_session.cpp)
target_link_libraries(ormic_web PRIVATE ormic_assemblages ormic_run)
target_link_options(ormic_web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createOrmic -sENVIRONMENT=worker,node
  -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -lworkerfs.js -lnodefs.js
  "-sEXPORTED_FUNCTIONS=['_ormic_run','_ormic_error_cause','_ormic_error_file','_ormic_error_line','_ormic_error_kind','_ormic_report_path','_ormic_can_cancel','_ormic_describe','_ormic_report_name','_ormic_table_name','_ormic_point_text','_ormic_reset','_ormic_set_pt','_ormic_session_note','_ormic_warning_summary','_ormic_run_summary','_ormic_set_uncertainty','_ormic_uncertainty_error','_ormic_screen_columns','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString','HEAPF64']")
target_compile_definitions(ormic_web PRIVATE ORMIC_VERSION="${PROJECT_VERSION}")
