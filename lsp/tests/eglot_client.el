;;; eglot_client.el --- Emacs's eglot against kantel-lsp, run by editors_test.sh
;; In batch mode: the diagnostics that eglot hands to Flymake lie on the
;; score's line and column.
(require 'eglot)
(require 'flymake)

(defun kantel-test-fail (fmt &rest args)
  (princ (concat "FAIL: " (apply #'format fmt args) "\n"))
  (kill-emacs 1))

(define-derived-mode kantel-mode prog-mode "kantel")
(add-to-list 'eglot-server-programs
             `(kantel-mode ,(getenv "KANTEL_LSP") "--debounce=20"))

(find-file (getenv "KANTEL_SCORE"))
(kantel-mode)
;; eglot-ensure waits for a command loop that batch mode does not run.
(apply #'eglot (eglot--guess-contact))
(let ((deadline (+ (float-time) 30)) found)
  (while (and (not found) (< (float-time) deadline))
    (accept-process-output nil 0.05)
    (setq found (flymake-diagnostics)))
  (unless found (kantel-test-fail "no diagnostics"))
  (let* ((d (car found))
         (beg (flymake-diagnostic-beg d)))
    (save-excursion
      (goto-char beg)
      (unless (and (= (line-number-at-pos) 3) (= (current-column) 4))
        (kantel-test-fail "diagnostic at line %d, column %d" (line-number-at-pos) (current-column))))
    (unless (string-match-p "cannot interpret 'L'" (flymake-diagnostic-text d))
      (kantel-test-fail "diagnostic text: %s" (flymake-diagnostic-text d)))))
(princ "emacs: eglot's diagnostics as expected\n")
(let ((server (eglot-current-server)))
  (when server (ignore-errors (eglot-shutdown server))))
(kill-emacs 0)
