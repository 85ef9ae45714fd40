# The program behind its windows, driven through in-memory fakes.
tessaro_add_test(job_tests
  job/parameter_commands_test.cpp
  job/render_job_test.cpp
  job/render_commands_test.cpp
  job/row_ahead_test.cpp
  report/report_text_test.cpp
)
